// A tiny shared library for the dynamic-library tests.
extern "C" int OndrelTestLibraryAnswer(int question) {
    return question * 2 + 42;
}
