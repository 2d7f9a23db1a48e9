/*
 * Checks how Windows and Unix style paths are split, joined and turned into names on the local
 * disk. The splitting, delimiter and extension tests compare strings alone, while the DrivePaths
 * tests build a small tree in a temporary folder and map drive C to it through environment
 * variables. ScopedEnv keeps each mapping to one scope, and the fixture first unsets the mapping
 * variables, so a setting in the caller's environment cannot change a result. The last test covers
 * the user's configuration folder.
 */
#include "rtl/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// ---- Splitting paths ------------------------------------------------------------------

struct SplitCase {
  const char* name;
  const char* path;
  const char* dir;   // ExtractFileDir
  // Keeps the trailing delimiter, which dir drops unless it belongs to a root: "D:\B\" here
  // against "D:\B" there.
  const char* path_;  // ExtractFilePath
  const char* file;  // ExtractFileName
};

// GoogleTest finds this through the namespace of SplitCase and prints the path in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << '"' << c.path << '"'; }

class PathSplit : public testing::TestWithParam<SplitCase> {};

// In every case below, path_ followed by file gives back the input unchanged, so splitting loses
// no character. Keep that true when adding a case.
TEST_P(PathSplit, DirPathAndName) {
  const SplitCase& c = GetParam();
  EXPECT_EQ(ExtractFileDir(c.path), c.dir);
  EXPECT_EQ(ExtractFilePath(c.path), c.path_);
  EXPECT_EQ(ExtractFileName(c.path), c.file);
}

// A colon ends the folder part only right after a leading drive letter: "C:a.bpl" splits into "C:"
// and "a.bpl", but "/x/ab:c.txt" keeps the colon in its name. The first field becomes part of the
// test name, so it must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathSplit,
    testing::Values(SplitCase{"DriveRootKeepsItsDelimiter", "C:\\ZORVIDEx_1.bpl", "C:\\", "C:\\", "ZORVIDEx_1.bpl"},
                    SplitCase{"DriveFolder", "D:\\B\\zorvidex_1.BPL", "D:\\B", "D:\\B\\", "zorvidex_1.BPL"},
                    SplitCase{"DriveWithForwardSlashes", "c:/x/y/a.bpl", "c:/x/y", "c:/x/y/", "a.bpl"},
                    SplitCase{"DriveWithoutDelimiter", "C:a.bpl", "C:", "C:", "a.bpl"},
                    SplitCase{"UnixFolder", "/x/a.bpl", "/x", "/x/", "a.bpl"},
                    SplitCase{"UnixRoot", "/a.bpl", "/", "/", "a.bpl"},
                    SplitCase{"MixedDelimiters", "/home/u\\pkg/a.bpl", "/home/u\\pkg", "/home/u\\pkg/", "a.bpl"},
                    SplitCase{"BackslashOnly", "dir\\sub\\a.bpl", "dir\\sub", "dir\\sub\\", "a.bpl"},
                    SplitCase{"TrailingDelimiter", "/x/y/", "/x/y", "/x/y/", ""},
                    SplitCase{"NameOnly", "a.bpl", "", "", "a.bpl"},
                    SplitCase{"Empty", "", "", "", ""},
                    SplitCase{"ColonLaterIsNoDrive", "/x/ab:c.txt", "/x", "/x/", "ab:c.txt"}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST(Paths, Delimiters) {
  EXPECT_EQ(PathDelim, '/');
  EXPECT_EQ(IncludeTrailingPathDelimiter("/x"), "/x/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/x/"), "/x/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("C:\\B"), "C:\\B\\");  // Windows path keeps its style
  EXPECT_EQ(IncludeTrailingPathDelimiter("C:\\B\\"), "C:\\B\\");
  // An empty path shows no Windows style, so it gets the Unix delimiter and becomes the root.
  EXPECT_EQ(IncludeTrailingPathDelimiter(""), "/");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/x/"), "/x");
  // A root keeps its delimiter. Without it "/" would become an empty path, and "C:\" would become
  // "C:", which no longer spells out the root.
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("C:\\"), "C:\\");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("C:\\B\\"), "C:\\B");
  EXPECT_TRUE(HasDriveLetter("z:"));
  // The first character has to be a letter and the second a colon; a digit or a later position
  // does not count.
  EXPECT_FALSE(HasDriveLetter("1:\\x"));
  EXPECT_FALSE(HasDriveLetter("/c:"));
}

TEST(Paths, Extensions) {
  EXPECT_EQ(ExtractFileExt("C:\\a.b\\c.BPL"), ".BPL");
  // The dot in the folder name "a.b" is not the start of an extension; only the last part of the
  // path is searched.
  EXPECT_EQ(ExtractFileExt("C:\\a.b\\c"), "");
  EXPECT_EQ(ChangeFileExt("/x/a.pas", ".dfm"), "/x/a.dfm");
  // With no extension to replace, the new one is appended, and the dot in the folder "x.d" is left
  // alone.
  EXPECT_EQ(ChangeFileExt("/x.d/a", ".dfm"), "/x.d/a.dfm");
}

// ---- Drive mapping and existence ------------------------------------------------------

// Sets an environment variable for the life of the object and restores it after.
class ScopedEnv {
public:
  // An empty value unsets the variable, so this class cannot set one to the empty string.
  ScopedEnv(const char* name, const std::string& value) : fName(name) {
    const char* old = std::getenv(name);
    fHad = old != nullptr;
    // The text is copied before the change, because a later setenv may invalidate the pointer
    // getenv returned.
    if (fHad) fOld = old;
    if (value.empty())
      ::unsetenv(name);
    else
      ::setenv(name, value.c_str(), 1);
  }
  // fHad tells a variable that was unset from one that was set but empty. Nested objects for one
  // variable unwind correctly because the inner one is destroyed first.
  ~ScopedEnv() {
    if (fHad)
      ::setenv(fName.c_str(), fOld.c_str(), 1);
    else
      ::unsetenv(fName.c_str());
  }

private:
  std::string fName, fOld;
  bool fHad = false;
};

class DrivePaths : public testing::Test {
protected:
  void SetUp() override {
    // The mixed letter case on disk is what the case-insensitive lookups below have to find.
    fs::create_directories(fRoot / "cdrive" / "Program Files" / "Pkg");
    std::ofstream(fRoot / "cdrive" / "Program Files" / "Pkg" / "ZORVIDEx_1.bpl") << "x";
    std::ofstream(fRoot / "cdrive" / "zorv.txt") << "";
  }
  std::string C() const { return (fRoot / "cdrive").string(); }

  // Declaration order matters: fRoot is initialised from fFolder. The variables are unset here
  // too, before SetUp and the test body run.
  zorv_test::TempFolder fFolder{"zorv_paths"};
  fs::path fRoot = fFolder.Path();
  ScopedEnv fNoPrefix{"WINEPREFIX", ""};
  ScopedEnv fNoDevices{"ZORV_DOSDEVICES", ""};
  ScopedEnv fNoC{"ZORV_DRIVE_C", ""};
};

TEST_F(DrivePaths, UnmappedDriveHasNoLocalPathAndNoFiles) {
  EXPECT_EQ(DriveFolder('c'), "");
  EXPECT_EQ(LocalPath("c:\\zorv.txt"), "");
  EXPECT_FALSE(FileExists("c:\\zorv.txt"));
}

TEST_F(DrivePaths, DriveVariableMapsTheDrive) {
  // Overrides the fixture's unset variable until the test ends, then leaves it unset again for
  // fNoC to restore.
  ScopedEnv drive("ZORV_DRIVE_C", C());
  EXPECT_EQ(DriveFolder('c'), C());
  EXPECT_EQ(DriveFolder('C'), C());
  EXPECT_EQ(DriveFolder('d'), "");
  EXPECT_TRUE(FileExists("c:\\zorv.txt"));
  EXPECT_TRUE(FileExists("C:/zorv.txt"));
  // Names are matched without regard to letter case, as on Windows.
  EXPECT_TRUE(FileExists("C:\\PROGRAM FILES\\pkg\\zorvidex_1.BPL"));
  // Each part of the path is matched on its own, and the result carries the spelling found on
  // disk.
  EXPECT_EQ(LocalPath("C:\\PROGRAM FILES\\pkg\\zorvidex_1.BPL"), C() + "/Program Files/Pkg/ZORVIDEx_1.bpl");
  // A drive without a delimiter means its root; there is no current folder per drive, so
  // "C:zorv.txt" is found at the root as well.
  EXPECT_EQ(LocalPath("C:"), C());
  EXPECT_EQ(LocalPath("C:zorv.txt"), C() + "/zorv.txt");
  // A new name keeps the spelling given.
  EXPECT_EQ(LocalPath("C:\\Program Files\\New.xml"), C() + "/Program Files/New.xml");
  EXPECT_TRUE(DirectoryExists("C:\\Program Files"));
  EXPECT_FALSE(FileExists("C:\\Program Files"));
  EXPECT_FALSE(DirectoryExists("C:\\zorv.txt"));
}

TEST_F(DrivePaths, DotDotNeverLeavesTheDrive) {
  ScopedEnv drive("ZORV_DRIVE_C", C());
  // A ".." at the root is dropped, so two of them still end at zorv.txt inside the mapped folder
  // rather than two levels above it.
  EXPECT_EQ(LocalPath("C:\\..\\..\\zorv.txt"), C() + "/zorv.txt");
  EXPECT_EQ(LocalPath("C:\\Program Files\\..\\.\\zorv.txt"), C() + "/zorv.txt");
}

TEST_F(DrivePaths, DosDevicesFolderAsWineLaysItOut) {
  fs::create_directories(fRoot / "prefix" / "dosdevices");
  // The link is named with a lower-case "c:", yet the lookups below also reach it with a capital
  // letter.
  fs::create_directory_symlink(C(), fRoot / "prefix" / "dosdevices" / "c:");
  {
    // WINEPREFIX names the folder that holds dosdevices, while ZORV_DOSDEVICES further down names
    // the dosdevices folder itself.
    ScopedEnv prefix("WINEPREFIX", (fRoot / "prefix").string());
    EXPECT_TRUE(FileExists("C:\\zorv.txt"));
    EXPECT_FALSE(FileExists("D:\\zorv.txt"));
  }
  {
    ScopedEnv devices("ZORV_DOSDEVICES", (fRoot / "prefix" / "dosdevices").string());
    EXPECT_TRUE(FileExists("c:\\zorv.txt"));
  }
}

TEST_F(DrivePaths, UnixPathsAndBackslashes) {
  std::string file = C() + "/zorv.txt";
  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(FileExists(C()));  // a folder is no file
  EXPECT_FALSE(FileExists(C() + "/missing.txt"));
  EXPECT_FALSE(FileExists(""));
  // Backslashes act as delimiters even when the path starts as a Unix one and goes through no
  // drive.
  std::string backslashed = C() + "\\Program Files\\Pkg\\ZORVIDEx_1.bpl";
  EXPECT_TRUE(FileExists(backslashed));
}

TEST(Environment, ConfigFolder) {
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", "/tmp/xdg");
    EXPECT_EQ(UserConfigDir(), "/tmp/xdg");
  }
  // With XDG_CONFIG_HOME unset, the folder falls back to ".config" below HOME.
  ScopedEnv xdg("XDG_CONFIG_HOME", "");
  ScopedEnv home("HOME", "/home/someone");
  EXPECT_EQ(UserConfigDir(), "/home/someone/.config");
  EXPECT_EQ(GetEnvironmentVariable("ZORV_SURELY_UNSET_VARIABLE"), "");
}

}  // namespace
