// The registration unit's start step finds the package directory among the known
// packages of a registry file written for each case; its end step empties it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "package/shared/U_ZORV_Func.h"
#include "package/shared/package_units.h"
#include "tests/support/ide_fixture.h"
#include "rtl/files.h"
#include "rtl/registry.h"
#include "rtl/strings.h"
#include "rtl/text.h"

namespace {

using zorv_test::IDEScope;
using zorv_test::RegistryScope;

// A registry file with the known-packages key holding these value names: REGEDIT4 text,
// or a version 5 export in UTF-16LE.
std::string KnownPackagesFile(const std::vector<std::string>& names, bool version5 = false) {
  std::string text = std::string(version5 ? "Windows Registry Editor Version 5.00" : "REGEDIT4") +
                     "\r\n\r\n[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\6.0\\Known Packages]\r\n";
  for (const std::string& name : names) {
    std::string escaped;
    // Registry files double each backslash inside quotes, so C:\A is written as C:\\A. Quotes are
    // not escaped, so a name passed in must not contain one.
    for (char c : name) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    text += "\"" + escaped + "\"=\"A package\"\r\n";
  }
  // The version 5 form starts with the bytes FF FE, the UTF-16LE byte order mark, and only the
  // text after them is converted. The REGEDIT4 form is returned as it stands.
  return version5 ? "\xFF\xFE" + Utf8ToUtf16LE(text) : text;
}

// The package's units started for a test and ended after it, as loading and unloading
// the package run them.
class StartedUnits {
public:
  // Starting in the constructor and ending in the destructor keeps the pair matched even when a
  // failed ASSERT leaves the test early. Copying is deleted because a copy would end the units a
  // second time.
  StartedUnits() { InitializePackageUnits(); }
  ~StartedUnits() { FinalizePackageUnits(); }
  StartedUnits(const StartedUnits&) = delete;
  StartedUnits& operator=(const StartedUnits&) = delete;
};

// Name labels the test and also names the registry scope, so it must be unique and hold only
// letters, digits and underscores, as the test framework requires of parameter names.
struct DirectoryCase {
  const char* Name;
  std::vector<std::string> Registered;
  const char* Directory;
};
// The test framework finds this by argument-dependent lookup, so it has to stay in the namespace
// of DirectoryCase; failures then show the case name instead of raw bytes.
void PrintTo(const DirectoryCase& c, std::ostream* os) { *os << c.Name; }

class PackageDirectory : public ::testing::TestWithParam<DirectoryCase> {};

TEST_P(PackageDirectory, IsTheFolderOfTheLastMatchingKnownPackage) {
  const DirectoryCase& c = GetParam();
  // The registry and the IDE must be in place before the units start, since the start step reads
  // the known packages. Being declared first, they also outlive the units.
  RegistryScope registry(c.Name, KnownPackagesFile(c.Registered));
  IDEScope ide;
  {
    StartedUnits units;
    EXPECT_EQ(v_Diretorio_Package, c.Directory);
  }
  // Checked after the inner block, once the destructor has run the end step.
  EXPECT_EQ(v_Diretorio_Package, "");
}

// The cases pin the rule: the end of each value name is compared with the package file name,
// ignoring case, and the last match wins. OLDZORVIDEx_1.bpl matches as a suffix, but
// ZORVIDEx_1.bpl.bak does not. C:\X\OLDZORVIDEx_1.bpl gives C:\X without a trailing separator,
// while C:\ZORVIDEx_1.bpl keeps it as C:\.
INSTANTIATE_TEST_SUITE_P(
    KnownPackages, PackageDirectory,
    ::testing::Values(
        DirectoryCase{"later_spelling_wins", {"C:\\A\\ZORVIDEx_1.bpl", "D:\\B\\zorvidex_1.BPL"}, "D:\\B"},
        DirectoryCase{"earlier_match_kept_over_non_matches",
                      {"C:\\A\\ZORVIDEx_1.bpl", "C:\\B\\dclstd60.bpl"}, "C:\\A"},
        DirectoryCase{"plain_suffix_matches", {"C:\\X\\OLDZORVIDEx_1.bpl"}, "C:\\X"},
        DirectoryCase{"drive_root_keeps_separator", {"C:\\ZORVIDEx_1.bpl"}, "C:\\"},
        DirectoryCase{"local_folder", {"/opt/zorv/lib/ZORVIDEx_1.bpl"}, "/opt/zorv/lib"},
        DirectoryCase{"no_match", {"C:\\X\\dclstd60.bpl", "C:\\X\\ZORVIDEx_1.bpl.bak"}, ""},
        DirectoryCase{"shorter_name_never_matches", {"1.bpl", "x_1.bpl"}, ""},
        DirectoryCase{"bare_file_name_has_no_folder", {"zorvidex_1.bpl"}, ""},
        DirectoryCase{"empty_key", {}, ""}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(PackageDirectoryRegistry, MissingKeyIsCreatedEmptyAndGivesNoDirectory) {
  RegistryScope registry("missing_key", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Other]\r\n\"x\"=\"y\"\r\n");
  IDEScope ide;
  StartedUnits units;
  EXPECT_EQ(v_Diretorio_Package, "");
  // A second registry object on the same file sees what the start step left there, while the units
  // are still running.
  TRegistry check(registry.Path);
  EXPECT_TRUE(check.KeyExists("\\Software\\Borland\\Delphi\\6.0\\Known Packages"));
  // Creating the missing key must not disturb the keys already in the file.
  EXPECT_TRUE(check.KeyExists("\\Software\\Other"));
}

// The package is the third of four known packages, so the match has to survive a later name that
// does not match. The doubled backslashes of the file come back single in the directory.
TEST(PackageDirectoryRegistry, RealVersion5ExportWithSeveralPackages) {
  const std::string text =
      "Windows Registry Editor Version 5.00\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\6.0\\Known Packages]\r\n"
      "\"$(DELPHI)\\\\Bin\\\\dclstd60.bpl\"=\"Borland Standard Components\"\r\n"
      "\"$(DELPHI)\\\\Bin\\\\dcldb60.bpl\"=\"Borland Database Components\"\r\n"
      "\"C:\\\\Arquivos de programas\\\\Borland\\\\Delphi6\\\\Projects\\\\Bpl\\\\ZORVIDEx_1.bpl\"=\"ZORVIDExperts 1.2\"\r\n"
      "\"$(DELPHI)\\\\Bin\\\\dclqrt60.bpl\"=\"QuickReport Components\"\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\6.0\\Disabled Packages]\r\n"
      "\"$(DELPHI)\\\\Bin\\\\dclnet60.bpl\"=\"Borland Internet Components\"\r\n"
      "\r\n";
  // The text is already escaped the way an export writes it, so it is only encoded here;
  // KnownPackagesFile would double the backslashes again.
  RegistryScope registry("version5", "\xFF\xFE" + Utf8ToUtf16LE(text));
  IDEScope ide;
  StartedUnits units;
  EXPECT_EQ(v_Diretorio_Package, "C:\\Arquivos de programas\\Borland\\Delphi6\\Projects\\Bpl");
}

TEST(PackageDirectoryRoutine, FoldsTheLettersAToZOnly) {
  // The version 5 form is used because UTF-16 carries the accented letters without depending on a
  // code page.
  RegistryScope registry("accents", KnownPackagesFile({"C:\\A\\zórvidex_1.bpl", "C:\\B\\ZÓRVIDEX_1.BPL"}, true));
  const auto routine = &FN_Diretorio_Package;
  // "Ó" and "ó" are different letters here: only the spelling with the same accented
  // capital matches, whatever the case of the other letters.
  EXPECT_EQ(routine("ZÓRVIDEx_1.bpl"), "C:\\B\\ZÓRVIDEX_1.BPL");
  EXPECT_EQ(routine("zórVIDEx_1.Bpl"), "C:\\A\\zórvidex_1.bpl");
  // A plain O matches neither accented spelling, so the result is empty.
  EXPECT_EQ(routine("ZORVIDEx_1.bpl"), "");
}

}  // namespace
