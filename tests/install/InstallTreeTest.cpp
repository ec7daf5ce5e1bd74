// The tree `cmake --install` lays out below a prefix in a temporary DESTDIR: the programs, the
// update library with its versioned name, header and pkg-config file (another program builds
// and runs against it), the program folder with everything the programs open, the device
// access rule and the desktop files (which pass their validators); and the Debian package
// CPack makes from the same rules holds the same files.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "ondrel/keyboard_headset/ConfLibBinding.h"
#include "tests/install/InstallSupport.h"
#include "tests/platform/base/TestFolder.h"

namespace {

namespace fs = std::filesystem;
using install_test::InSourceTree;
using install_test::RunToEnd;
using platform::ui::test::FindProgram;

// What a tree holds, by path below its root: "file", "link -> target" (links not followed).
std::map<std::string, std::string> Entries(const fs::path& root) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string path = "/" + entry.path().lexically_relative(root).generic_string();
        if (entry.is_symlink()) {
            entries[path] = "link -> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            entries[path] = "file";
        }
    }
    return entries;
}

// The dynamic section's texts of an ELF file ("SONAME", "RUNPATH", "NEEDED"), by readelf.
std::multimap<std::string, std::string> DynamicTexts(const fs::path& file) {
    std::multimap<std::string, std::string> texts;
    const install_test::Ran ran = RunToEnd(FindProgram("readelf"), {"-d", "-W", file.string()});
    static const std::regex kLine(R"(\((\w+)\)\s+[^\[]*\[([^\]]*)\])");
    std::smatch match;
    std::istringstream lines(ran.output);
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_search(line, match, kLine)) {
            texts.insert({match[1], match[2]});
        }
    }
    return texts;
}

class InstallTree : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.Path().empty());
        root_ = folder_.Path() / "root";
        prefix_ = install_test::InstallInto(root_);
        ASSERT_TRUE(fs::is_directory(prefix_));
        program_ = prefix_ / ONDREL_INSTALL_PROGRAM_DIR;
    }

    TestFolder folder_;
    fs::path root_, prefix_, program_;
};

TEST_F(InstallTree, LaysOutTheProgramsTheLibraryAndTheProgramFolder) {
    const fs::path bin = prefix_ / ONDREL_INSTALL_BINDIR;
    const fs::path lib = prefix_ / ONDREL_INSTALL_LIBDIR;
    for (const fs::path& program : {bin / "ondrel", bin / "tovelin"}) {
        EXPECT_EQ(access(program.c_str(), X_OK), 0) << program;
    }
    // The library under its full version, its SONAME link and the link to build against.
    const std::string version = ONDREL_VERSION_TEXT;
    const std::string major = version.substr(0, version.find('.'));
    const fs::path real = lib / ("libselvrin.so." + version);
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(real))) << real;
    EXPECT_EQ(fs::read_symlink(lib / ("libselvrin.so." + major)), real.filename());
    EXPECT_EQ(fs::read_symlink(lib / "libselvrin.so"), fs::path("libselvrin.so." + major));
    const auto library = DynamicTexts(real);
    ASSERT_EQ(library.count("SONAME"), 1u);
    EXPECT_EQ(library.find("SONAME")->second, "libselvrin.so." + major);
    // The updater finds it from its own place, and nothing points into the build.
    const auto updater = DynamicTexts(bin / "tovelin");
    const std::string runPath = updater.count("RUNPATH") ? updater.find("RUNPATH")->second : "";
    EXPECT_EQ(runPath, "$ORIGIN/" + fs::relative(lib, bin).string());
    // No program or library installed looks for anything in the build.
    size_t programs = 0;
    for (const auto& entry : fs::recursive_directory_iterator(prefix_)) {
        char magic[4] = {};
        if (!entry.is_regular_file() || entry.is_symlink() ||
            !std::ifstream(entry.path(), std::ios::binary).read(magic, 4) ||
            std::string(magic, 4) != "\x7f" "ELF") {
            continue;
        }
        ++programs;
        for (const auto& [name, text] : DynamicTexts(entry.path())) {
            EXPECT_FALSE(InSourceTree(text)) << entry.path() << " " << name << " " << text;
        }
    }
    EXPECT_GE(programs, 4u) << "the two programs, the library and the package stand-in at least";

    // The program folder: what the programs open.
    for (const char* part : {"skin/res.xml", "skin/lan_en.xml", "DefaultData/Language.config",
                             "DefaultData/mouse.Json", "Font"}) {
        EXPECT_TRUE(fs::exists(program_ / part)) << part;
    }
    // The audio library's folder holds what the build staged there, as files.
    ASSERT_TRUE(fs::is_directory(program_ / "SDK"));
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(ONDREL_STAGE_DIR) / "SDK")) {
        if (entry.is_regular_file()) {
            const fs::path relative = entry.path().lexically_relative(ONDREL_STAGE_DIR);
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(program_ / relative))) << relative;
        }
    }
    // Every program the firmware launcher may start, as the stage has it, leads to the
    // installed updater or package.
    programs = 0;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(ONDREL_STAGE_DIR) / "Update")) {
        if (!entry.is_symlink()) {
            continue;
        }
        ++programs;
        const fs::path relative = entry.path().lexically_relative(ONDREL_STAGE_DIR);
        const fs::path installed = program_ / relative;
        SCOPED_TRACE(relative.string());
        ASSERT_TRUE(fs::is_symlink(installed));
        EXPECT_TRUE(fs::read_symlink(installed).is_relative()) << "found under any prefix";
        EXPECT_EQ(access(installed.c_str(), X_OK), 0);
        const fs::path expected = relative.parent_path().filename() == "Update"
                                      ? prefix_ / ONDREL_INSTALL_LIBEXEC_DIR / "upgrade_package_stand_in"
                                      : bin / "tovelin";
        EXPECT_TRUE(fs::equivalent(installed, expected));
    }
    EXPECT_GE(programs, 12u);
    EXPECT_TRUE(fs::exists(program_ / "Update" / "Quenta_3950" / "tovelin"));

    // The device access rule where udev reads rules, and the desktop's files.
    EXPECT_TRUE(fs::is_regular_file(prefix_ / ONDREL_INSTALL_UDEV_RULES_DIR / "70-ondrel.rules"));
    const std::string id = ONDREL_APP_ID;
    EXPECT_TRUE(fs::is_regular_file(prefix_ / "share/icons/hicolor/scalable/apps" / (id + ".svg")));
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        EXPECT_TRUE(fs::is_regular_file(prefix_ / "share/icons/hicolor" / folder / "apps" / (id + ".png")))
            << folder;
    }

    // Nothing installed leads back into the source or build tree.
    for (const auto& [path, kind] : Entries(root_)) {
        EXPECT_FALSE(kind.find(ONDREL_SOURCE_DIR) != std::string::npos) << path << " " << kind;
        if (kind.rfind("link -> ", 0) == 0) {
            EXPECT_TRUE(fs::exists(root_ / path.substr(1))) << "dangling: " << path << " " << kind;
        }
    }
}

// The headset page's audio library, as the installed program finds it: its program folder
// (bin/../share/ondrel) with SDK/ in it. Loaded through the page's own binding, from the
// installed file, with every entry point the page binds.
TEST_F(InstallTree, TheAudioLibraryLoadsFromTheInstalledProgramFolder) {
    ScopedEnvironment programFolder("ONDREL_PROGRAM_DIR", program_.c_str());
    ScopedEnvironment audioData("XDG_DATA_HOME", folder_.Path().c_str());
    ASSERT_EQ(conflib::LibraryPath(), program_ / "SDK" / "libosConfLib.so");
    ASSERT_EQ(conflib::LoadConfLib(), 1);
    EXPECT_TRUE(conflib::IsUsable());
    EXPECT_EQ(conflib::ConfLibInit(), 0);
    std::ifstream maps("/proc/self/maps");
    const std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    EXPECT_NE(mapped.find(conflib::LibraryPath().string()), std::string::npos)
        << "the installed file is the one loaded";
}

TEST_F(InstallTree, AnotherProgramBuildsAndRunsAgainstTheLibraryThroughPkgConfig) {
    const fs::path lib = prefix_ / ONDREL_INSTALL_LIBDIR;
    const std::map<std::string, std::string> environment{
        {"PKG_CONFIG_PATH", (lib / "pkgconfig").string()}, {"PKG_CONFIG_LIBDIR", ""}};
    const install_test::Ran flags =
        RunToEnd(FindProgram("pkg-config"), {"--cflags", "--libs", "selvrin"}, environment);
    ASSERT_EQ(flags.exitCode, 0) << flags.output;
    const install_test::Ran version =
        RunToEnd(FindProgram("pkg-config"), {"--modversion", "selvrin"}, environment);
    EXPECT_EQ(version.output, std::string(ONDREL_VERSION_TEXT) + "\n");

    const fs::path source = folder_.Path() / "consumer.cpp";
    std::ofstream(source) << "#include <Selvrin.h>\n"
                             "#include <cstdio>\n"
                             "int main() {\n"
                             "    CfuUpdateConfig config{};\n"
                             "    config.forceIgnoreVersion = 1;\n"
                             "    std::printf(\"%d %d\\n\", ZTQCFUInit(2), ZTQCFUSetUpdateConfig(config));\n"
                             "    return 0;\n"
                             "}\n";
    const fs::path consumer = folder_.Path() / "consumer";
    std::vector<std::string> arguments{"-std=c++17", "-o", consumer.string(), source.string()};
    std::istringstream words(flags.output);
    for (std::string word; words >> word;) {
        arguments.push_back(word);
    }
    if (*ONDREL_SANITIZE_FLAG) {
        arguments.push_back(ONDREL_SANITIZE_FLAG);  // as the library was built
    }
    const install_test::Ran build = RunToEnd(ONDREL_CXX_COMPILER, arguments);
    ASSERT_EQ(build.exitCode, 0) << build.output;
    const auto needed = DynamicTexts(consumer);
    bool linkedBySoname = false;
    for (auto [it, end] = needed.equal_range("NEEDED"); it != end; ++it) {
        linkedBySoname = linkedBySoname || it->second == "libselvrin.so." + std::string(ONDREL_VERSION_TEXT).substr(0, 1);
    }
    EXPECT_TRUE(linkedBySoname) << "the program asks for the library by its SONAME";
    const install_test::Ran run =
        RunToEnd(consumer.string(), {}, {{"LD_LIBRARY_PATH", lib.string()}});
    EXPECT_EQ(run.exitCode, 0);
    // Mode 2 comes back; the configuration's four bytes as one integer (flag in byte 1).
    EXPECT_EQ(run.output, "2 256\n");
}

TEST_F(InstallTree, TheDesktopFilesPassTheirValidators) {
    const std::string id = ONDREL_APP_ID;
    const fs::path desktop = prefix_ / "share/applications" / (id + ".desktop");
    const fs::path metainfo = prefix_ / "share/metainfo" / (id + ".metainfo.xml");
    ASSERT_TRUE(fs::is_regular_file(desktop));
    ASSERT_TRUE(fs::is_regular_file(metainfo));
    const std::string desktopValidate = FindProgram("desktop-file-validate");
    const std::string appstream = FindProgram("appstreamcli");
    ASSERT_FALSE(desktopValidate.empty()) << "desktop-file-utils is not installed (scripts/setup)";
    ASSERT_FALSE(appstream.empty()) << "appstream is not installed (scripts/setup)";
    const install_test::Ran entry = RunToEnd(desktopValidate, {desktop.string()});
    EXPECT_EQ(entry.exitCode, 0) << entry.output;
    EXPECT_EQ(entry.output, "") << "no warnings either";
    const install_test::Ran info =
        RunToEnd(appstream, {"validate", "--no-net", "--pedantic", metainfo.string()});
    EXPECT_EQ(info.exitCode, 0) << info.output;
    // The entry starts the installed program and names the installed icon.
    std::ifstream in(desktop);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\nExec=ondrel\n"), std::string::npos);
    EXPECT_NE(text.find("\nIcon=" + id + "\n"), std::string::npos);
    std::ifstream infoIn(metainfo);
    const std::string infoText((std::istreambuf_iterator<char>(infoIn)), std::istreambuf_iterator<char>());
    EXPECT_NE(infoText.find("<release version=\"" + std::string(ONDREL_VERSION_TEXT) + "\""),
              std::string::npos);
}

// dpkg-deb's listing of a package: "./usr/bin/ondrel" -> "file" or "link -> target".
std::map<std::string, std::string> PackageEntries(const fs::path& package) {
    std::map<std::string, std::string> entries;
    const install_test::Ran list = RunToEnd(FindProgram("dpkg-deb"), {"--contents", package.string()});
    EXPECT_EQ(list.exitCode, 0) << list.output;
    std::istringstream lines(list.output);
    for (std::string line; std::getline(lines, line);) {
        // mode owner size date time path [-> target]
        std::istringstream fields(line);
        std::string mode, owner, size, date, time, path;
        fields >> mode >> owner >> size >> date >> time >> path;
        if (path.rfind("./", 0) != 0 || mode.empty() || mode[0] == 'd') {
            continue;
        }
        path = path.substr(1);
        if (mode[0] == 'l') {
            std::string arrow, target;
            fields >> arrow >> target;
            entries[path] = "link -> " + target;
        } else {
            entries[path] = "file";
        }
    }
    return entries;
}

TEST_F(InstallTree, TheDebianPackageHoldsTheFilesTheInstallRulesInstall) {
    const fs::path output = folder_.Path() / "package";
    // Only how the package is made changes, not what it holds: the fastest compression, and
    // neither stripping nor the shared-library scans (one `file` run per file).
    const install_test::Ran cpack = RunToEnd(
        ONDREL_CPACK_COMMAND,
        {"-G", "DEB", "--config", std::string(ONDREL_BUILD_DIR) + "/CPackConfig.cmake", "-B",
         output.string(), "-D", "CPACK_DEBIAN_COMPRESSION_TYPE=zstd", "-D", "CPACK_STRIP_FILES=OFF",
         "-D", "CPACK_DEBIAN_PACKAGE_SHLIBDEPS=OFF", "-D", "CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS=OFF"});
    ASSERT_EQ(cpack.exitCode, 0) << cpack.output;
    fs::path package;
    for (const auto& entry : fs::directory_iterator(output)) {
        if (entry.path().extension() == ".deb") {
            package = entry.path();
        }
    }
    ASSERT_FALSE(package.empty()) << cpack.output;
    EXPECT_NE(package.filename().string().find("ondrel_" + std::string(ONDREL_VERSION_TEXT)), std::string::npos)
        << package;

    const std::map<std::string, std::string> installed = Entries(root_);
    const std::map<std::string, std::string> packaged = PackageEntries(package);
    EXPECT_EQ(packaged, installed);
    EXPECT_GT(packaged.size(), 100u);

    const install_test::Ran control =
        RunToEnd(FindProgram("dpkg-deb"), {"--field", package.string(), "Package", "Version", "Depends"});
    EXPECT_NE(control.output.find("Package: ondrel"), std::string::npos) << control.output;
    EXPECT_NE(control.output.find("fonts-noto-cjk"), std::string::npos) << control.output;
}

// The program folder's SDK/ is installed as the build stages it, whatever that holds: a staged
// link into the build (a library built elsewhere) becomes the file it leads to.
TEST(InstallRules, AStagedFolderIsInstalledWithTheFilesItsLinksLeadTo) {
    TestFolder folder;
    const fs::path staged = folder.Path() / "stage" / "SDK";
    fs::create_directories(staged / "x86" / "vista");
    fs::create_directories(folder.Path() / "built");
    std::ofstream(folder.Path() / "built" / "library.so") << "library";
    fs::create_symlink(folder.Path() / "built" / "library.so", staged / "x86" / "vista" / "audio.so");
    std::ofstream(staged / "notes.txt") << "notes";
    const install_test::Ran install = RunToEnd(
        ONDREL_CMAKE_COMMAND,
        {"-DONDREL_RESOLVE_SOURCE=" + staged.string(), "-DONDREL_RESOLVE_DESTINATION=share/ondrel/SDK",
         "-DCMAKE_INSTALL_PREFIX=/usr", "-P", std::string(ONDREL_SOURCE_DIR) + "/cmake/InstallResolvedTree.cmake"},
        {{"DESTDIR", (folder.Path() / "root").string()}});
    ASSERT_EQ(install.exitCode, 0) << install.output;
    const fs::path installed = folder.Path() / "root/usr/share/ondrel/SDK";
    const fs::path library = installed / "x86" / "vista" / "audio.so";
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(library))) << "a file, not a link into the build";
    std::ifstream in(library);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "library");
    EXPECT_TRUE(fs::is_regular_file(installed / "notes.txt"));
}

}  // namespace
