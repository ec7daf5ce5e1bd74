// The one source of the targets that hold the precompiled headers (OndrelTargets.cmake).
int main() {
    return 0;
}
