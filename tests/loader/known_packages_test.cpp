// The host's known packages: read from the registry, loaded in order, the embedded
// default, and the packages command that installs and removes them.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/commands/cli.h"
#include "tests/support/ide_fixture.h"
#include "rtl/files.h"
#include "rtl/text.h"
#include "tests/support/temp_folder.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using zorv::TKnownPackage;
using zorv::TPackageLoader;
using zorv_test::BuiltPackage;
using zorv_test::IDEScope;
using zorv_test::LoaderRecord;
using zorv_test::RegistryScope;

// Only builds the path and does not look for the file, so the tests also use it to name a package
// that does not exist.
std::string TestPackage(const std::string& variant) {
  return std::string(ZORV_OUTPUT_DIR) + "/testpackages/" + variant + ".bpl";
}

// A version 5 export (UTF-16LE) of the known-packages key: value name and description.
std::string KnownPackagesExport(const std::vector<std::pair<std::string, std::string>>& packages) {
  // Starts with the version 5 header and the one key, then adds the values in the order given,
  // which the tests rely on as the load order.
  std::string text =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\6.0\\Known Packages]\r\n";
  for (const auto& [name, description] : packages) {
    std::string escaped;
    // Registry text doubles a backslash inside quotes, so C:\Zorv is written as C:\\Zorv.
    // Descriptions are not escaped, so they must hold no quote or backslash.
    for (char c : name) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    text += "\"" + escaped + "\"=\"" + description + "\"\r\n";
  }
  // The two bytes FF FE are the UTF-16LE byte order mark. They go in front after the conversion,
  // because they are not UTF-8 and could not pass through it.
  return "\xFF\xFE" + Utf8ToUtf16LE(text + "\r\n");
}

// Keeps the order of the registry, so an ElementsAre on the result checks the order as well as the
// contents.
std::vector<std::string> KnownPaths() {
  std::vector<std::string> paths;
  for (const TKnownPackage& known : zorv::ReadKnownPackages()) paths.push_back(known.Path);
  return paths;
}

// Takes the arguments by value because it changes them and hands out writable pointers. The
// pointers are collected after the insert, since inserting moves the strings and would leave
// earlier pointers dangling.
int RunZorv(std::vector<std::string> args) {
  args.insert(args.begin(), "zorv");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  return zorv::RunCommandLine(static_cast<int>(argv.size()), argv.data());
}

// The doubled backslashes must come back single, and $(DELPHI) must come back as written, not
// expanded.
TEST(KnownPackages, AreReadInTheRegistrysOrderWithTheirDescriptions) {
  RegistryScope registry("read", KnownPackagesExport({{"$(DELPHI)\\Bin\\dclstd60.bpl", "Borland Standard Components"},
                                                      {"C:\\Zorv\\ZORVIDEx_1.bpl", "ZORVIDExperts 1.2"},
                                                      {"/opt/a.bpl", "A"}}));
  const std::vector<TKnownPackage> known = zorv::ReadKnownPackages();
  ASSERT_EQ(known.size(), 3u);
  EXPECT_EQ(known[0].Path, "$(DELPHI)\\Bin\\dclstd60.bpl");
  EXPECT_EQ(known[0].Description, "Borland Standard Components");
  EXPECT_EQ(known[1].Path, "C:\\Zorv\\ZORVIDEx_1.bpl");
  EXPECT_EQ(known[2].Description, "A");
}

// A scope without text names a registry path but leaves no file there, and reading must not create
// one.
TEST(KnownPackages, NoRegistryFileMeansNoneAndNothingWritten) {
  RegistryScope registry("none");
  EXPECT_TRUE(zorv::ReadKnownPackages().empty());
  EXPECT_FALSE(std::filesystem::exists(registry.Path));
}

// Four packages are known, two load and only one failure is recorded: the file that does not exist
// is passed over silently, while the one that exists without Register is reported. The built
// package comes last, which shows that loading went on after both.
TEST(KnownPackages, ExistingOnesAreLoadedInOrderAndAFailingOneIsReportedAndSkipped) {
  RegistryScope registry("load", KnownPackagesExport({{TestPackage("good"), "Good"},
                                                      {TestPackage("does_not_exist"), "Gone"},
                                                      {TestPackage("no_register"), "Broken"},
                                                      {BuiltPackage(), "ZORVIDExperts 1.2"}}));
  IDEScope ide;
  LoaderRecord record;
  TPackageLoader loader(record.Events());
  loader.LoadKnownPackages();
  std::vector<std::string> loaded;
  for (const auto* package : loader.Packages()) loaded.push_back(package->Path);
  EXPECT_THAT(loaded, ElementsAre(TestPackage("good"), BuiltPackage()));
  ASSERT_EQ(record.Failures.size(), 1u);
  EXPECT_THAT(record.Failures[0],
              HasSubstr("Can't load package " + TestPackage("no_register") + ": it has no entry point Register"));
  // The one notifier belongs to the built package; the refused package left none behind.
  EXPECT_EQ(ide.Ide->NotifierCount(), 1);
}

TEST(KnownPackages, ASecondPackageOfTheSameNameIsRefusedAndTheFirstKept) {
  // The package registered in two folders, the second spelt in other letter case.
  const zorv_test::TempFolder other;
  const std::string copy = other.File("zorvidex_1.BPL");
  std::filesystem::copy_file(BuiltPackage(), copy);
  RegistryScope registry("same_name", KnownPackagesExport({{BuiltPackage(), "ZORVIDExperts 1.2"},
                                                           {copy, "ZORVIDExperts 1.2"}}));
  IDEScope ide;
  LoaderRecord record;
  TPackageLoader loader(record.Events());
  loader.LoadKnownPackages();
  ASSERT_EQ(loader.Packages().size(), 1u);
  EXPECT_EQ(loader.Packages()[0]->Path, BuiltPackage());
  EXPECT_THAT(record.Failures, ElementsAre("Can't load package " + copy + ": a package named ZORVIDEx_1 is already loaded from " +
                                           BuiltPackage()));
  EXPECT_EQ(ide.Ide->NotifierCount(), 1);
  // Added counts registrations over time, so it shows that the second package never registered a
  // notifier, not even one that was taken away again.
  EXPECT_EQ(ide.Ide->Added, 1);
  // The package builds its menu from a timer after the load, so the clock has to move on a second
  // before there is a menu to count.
  ide.WidgetSet.Advance(1000);
  const std::vector<std::string> menus = ide.Ide->TopItems();
  EXPECT_EQ(std::count(menus.begin(), menus.end(), "&ZORV"), 1);
}

// The result tells whether a registry was created: true the first time, false the second, when the
// existing file must keep its bytes.
TEST(KnownPackages, DefaultRegistryIsCreatedOnlyWhenThereIsNoneWithThePackageBesideTheHost) {
  RegistryScope registry("default");
  ASSERT_TRUE(zorv::EnsureDefaultRegistry(ZORV_OUTPUT_DIR));
  const std::vector<TKnownPackage> known = zorv::ReadKnownPackages();
  ASSERT_EQ(known.size(), 1u);
  // The stored path is normalised, so the expected one has to be too, or a build folder spelt with
  // dots would not match.
  EXPECT_EQ(known[0].Path, std::filesystem::path(BuiltPackage()).lexically_normal().string());
  EXPECT_EQ(known[0].Description, "ZORVIDExperts 1.2");
  // Written as a real export is: version 5, UTF-16LE with its mark.
  EXPECT_TRUE(ReadFileBytes(registry.Path).starts_with("\xFF\xFE"));

  const std::string before = ReadFileBytes(registry.Path);
  EXPECT_FALSE(zorv::EnsureDefaultRegistry(ZORV_OUTPUT_DIR));
  EXPECT_EQ(ReadFileBytes(registry.Path), before);
}

// StartUp joins the two steps tested apart above: it creates the default registry, then loads what
// that lists. The creation has to be the first progress message, since without it there would be
// nothing to load.
TEST(KnownPackages, AFreshStartUpCreatesTheRegistryAndLoadsThePackageBesideTheHost) {
  RegistryScope registry("fresh_start");
  IDEScope ide;
  LoaderRecord record;
  TPackageLoader loader(record.Events());
  loader.StartUp(ZORV_OUTPUT_DIR);
  EXPECT_TRUE(record.Failures.empty());
  ASSERT_EQ(loader.Packages().size(), 1u);
  EXPECT_EQ(loader.Packages()[0]->Description, "ZORVIDExperts 1.2");
  EXPECT_EQ(record.Progress.front(), "Created the registry " + registry.Path);
  EXPECT_EQ(ide.Ide->NotifierCount(), 1);
}

// StartUp reports the parse failure through the loader's events and returns normally. The damaged
// file still counts as a registry, so no default may be written over what the user might want to
// repair.
TEST(KnownPackages, ADamagedRegistryIsReportedAndTheIdeStartsWithoutPackages) {
  const std::string damaged = "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\r\n";
  RegistryScope registry("damaged_start", damaged);
  LoaderRecord record;
  TPackageLoader loader(record.Events());
  loader.StartUp(ZORV_OUTPUT_DIR);
  ASSERT_EQ(record.Failures.size(), 1u);
  EXPECT_THAT(record.Failures[0], HasSubstr(registry.Path));
  EXPECT_TRUE(loader.Packages().empty());
  EXPECT_EQ(ReadFileBytes(registry.Path), damaged);
}

// With no package in the folder the function returns false and writes nothing, so no registry is
// left that names a missing file.
TEST(KnownPackages, NoDefaultWithoutThePackage) {
  RegistryScope registry("default_without_package");
  EXPECT_FALSE(zorv::EnsureDefaultRegistry(::testing::TempDir() + "no-such-folder"));
  EXPECT_FALSE(std::filesystem::exists(registry.Path));
}

// A zorv's folder: the host (any file named zorv marks it) beside a copy of the built
// package, with the package's tables unless it is a system install's lib folder.
std::filesystem::path HostFolder(const std::filesystem::path& folder, bool withTables = true) {
  namespace fs = std::filesystem;
  // copy_file throws when the target is already there, so each call needs a folder of its own.
  fs::create_directories(folder);
  fs::copy_file(BuiltPackage(), folder / "ZORVIDEx_1.bpl");
  std::ofstream(folder / "zorv") << "host";
  // Without tables the folder stands for a lib folder whose tables live elsewhere, as in the
  // system install test below.
  if (withTables)
    for (const auto& entry : fs::directory_iterator(fs::path(ZORV_SOURCE_DIR) / "package/data"))
      if (entry.path().extension() == ".xml") fs::copy_file(entry.path(), folder / entry.path().filename());
  return folder;
}

// An entry is replaced only when its folder also holds a zorv, the sign that another host
// registered it. Start with local and add second by hand: the call for opt drops local and appends
// opt, giving second, opt. The call for local turns that into second, local.
TEST(KnownPackages, EachZorvUsesItsOwnPackageInPlaceOfAnotherZorvsAndKeepsOnesRegisteredByHand) {
  zorv_test::TempFolder temp("zorv-hosts");
  const std::filesystem::path local = HostFolder(temp.Path().string() + "/local/lib/zorv");
  const std::filesystem::path opt = HostFolder(temp.Path().string() + "/opt/lib/zorv");
  RegistryScope registry("two_hosts");
  ASSERT_TRUE(zorv::EnsureDefaultRegistry(local.string()));
  zorv::AddKnownPackage(TestPackage("second"), "by hand");
  // False means only that no registry was created; the call has still swapped the package entry in
  // the existing one.
  EXPECT_FALSE(zorv::EnsureDefaultRegistry(opt.string()));
  EXPECT_THAT(KnownPaths(), ElementsAre(TestPackage("second"), (opt / "ZORVIDEx_1.bpl").string()));
  EXPECT_FALSE(zorv::EnsureDefaultRegistry(local.string()));
  EXPECT_THAT(KnownPaths(), ElementsAre(TestPackage("second"), (local / "ZORVIDEx_1.bpl").string()));

  // A ZORVIDEx_1.bpl with no zorv beside it is the user's choice, and so is none at all.
  const std::filesystem::path mine = temp.Path().string() + "/mine";
  std::filesystem::create_directories(mine);
  std::filesystem::copy_file(BuiltPackage(), mine / "ZORVIDEx_1.bpl");
  // The entry of local has to go first, because two packages of one name are not both kept and
  // mine carries the same file name.
  ASSERT_TRUE(zorv::RemoveKnownPackage((local / "ZORVIDEx_1.bpl").string()));
  zorv::AddKnownPackage((mine / "ZORVIDEx_1.bpl").string(), "mine");
  EXPECT_FALSE(zorv::EnsureDefaultRegistry(opt.string()));
  EXPECT_THAT(KnownPaths(), ElementsAre(TestPackage("second"), (mine / "ZORVIDEx_1.bpl").string()));
}

// Lays out usr/lib/zorv with the host and the package and usr/share/zorv with the tables. Each
// user's data folder then gets a link to the shared package and copies of the tables, and the
// registry names the link, so the package finds tables that user can change.
TEST(KnownPackages, ASystemInstallGivesEachUserAPackageFolderWithHisOwnTables) {
  namespace fs = std::filesystem;
  zorv_test::TempFolder temp("zorv-system");
  const fs::path lib = HostFolder(temp.Path().string() + "/usr/lib/zorv", false);
  const fs::path share = temp.Path().string() + "/usr/share/zorv";
  fs::create_directories(share);
  for (const auto& entry : fs::directory_iterator(fs::path(ZORV_SOURCE_DIR) / "package/data"))
    if (entry.path().extension() == ".xml") fs::copy_file(entry.path(), share / entry.path().filename());
  // The value is copied at once because setenv may invalidate the pointer getenv returned.
  // Afterwards the pointer serves only to tell whether the variable was set at all.
  const char* previous = std::getenv("XDG_DATA_HOME");
  const std::string before = previous ? previous : "";
  for (const std::string user : {"ana", "rui"}) {
    // Has to be set before the calls below, which derive the folder from it: for ana it is the
    // temporary folder's ana/zorv.
    setenv("XDG_DATA_HOME", (temp.Path().string() + "/" + user).c_str(), 1);
    RegistryScope registry("system_" + user);
    ASSERT_TRUE(zorv::EnsureDefaultRegistry(lib.string()));
    const fs::path folder = temp.Path().string() + "/" + user + "/zorv";
    EXPECT_EQ(zorv::OwnPackageDirectory(lib.string()), folder.string());
    EXPECT_THAT(KnownPaths(), ElementsAre((folder / "ZORVIDEx_1.bpl").string()));
    // A link and not a copy, so replacing the package in lib reaches each user without touching
    // the tables.
    EXPECT_EQ(fs::read_symlink(folder / "ZORVIDEx_1.bpl"), lib / "ZORVIDEx_1.bpl");
    EXPECT_EQ(ReadFileBytes((folder / "ZORVIDEx_msg.xml").string()), ReadFileBytes((share / "ZORVIDEx_msg.xml").string()));
    // The user's tables are his: a changed one stays as it is, one he removed from the
    // registry stays removed.
    std::ofstream(folder / "ZORVIDEx_Config.xml", std::ios::app) << "<!-- " << user << " -->";
    ASSERT_TRUE(zorv::RemoveKnownPackage((folder / "ZORVIDEx_1.bpl").string()));
    // The registry file is still there, only without the entry. That differs from having no
    // registry, where the default would be created.
    EXPECT_FALSE(zorv::EnsureDefaultRegistry(lib.string()));
    EXPECT_TRUE(KnownPaths().empty());
    EXPECT_THAT(ReadFileBytes((folder / "ZORVIDEx_Config.xml").string()), HasSubstr("<!-- " + user + " -->"));
  }
  // Ana's table was finished before rui's was changed, so finding rui in it would mean that both
  // share one file.
  EXPECT_EQ(ReadFileBytes(temp.Path().string() + "/ana/zorv/ZORVIDEx_Config.xml").find("rui"), std::string::npos);
  if (previous) setenv("XDG_DATA_HOME", before.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
}

// A relative path is stored as a full, normalised one, and remove resolves its argument the same
// way, so the same spelling works for both. An entry with $(DELPHI) is matched as it is written.
TEST(PackagesCommand, AddsAndRemovesAKnownPackageAndKeepsTheOthers) {
  RegistryScope registry("command", KnownPackagesExport({{"$(DELPHI)\\Bin\\dclstd60.bpl", "Borland Standard Components"}}));
  const std::string relative =
      std::filesystem::relative(TestPackage("good"), std::filesystem::current_path()).string();
  EXPECT_EQ(RunZorv({"packages", "add", relative}), 0);
  EXPECT_THAT(KnownPaths(), ElementsAre("$(DELPHI)\\Bin\\dclstd60.bpl",
                                        std::filesystem::path(TestPackage("good")).lexically_normal().string()));
  // No description was given on the command line; it comes from the package itself.
  EXPECT_EQ(zorv::ReadKnownPackages()[1].Description, "Loader test package");

  EXPECT_EQ(RunZorv({"packages", "remove", relative}), 0);
  EXPECT_THAT(KnownPaths(), ElementsAre("$(DELPHI)\\Bin\\dclstd60.bpl"));
  // Removing what is no longer known is an error with status 1, not a silent success.
  EXPECT_EQ(RunZorv({"packages", "remove", relative}), 1);
  EXPECT_EQ(RunZorv({"packages", "remove", "$(DELPHI)\\Bin\\dclstd60.bpl"}), 0);
  EXPECT_TRUE(KnownPaths().empty());
}

TEST(PackagesCommand, RefusesASecondPackageOfTheSameName) {
  RegistryScope registry("namesake", KnownPackagesExport({{TestPackage("good"), "Loader test package"}}));
  const std::string copy = ::testing::TempDir() + "namesake/good.bpl";
  std::filesystem::create_directories(::testing::TempDir() + "namesake");
  // The folder has a fixed name, so a copy left by an interrupted run has to be overwritten.
  std::filesystem::copy_file(TestPackage("good"), copy, std::filesystem::copy_options::overwrite_existing);
  const std::string before = ReadFileBytes(registry.Path);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunZorv({"packages", "add", copy}), 1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("a package of the same name is installed from " + TestPackage("good")));
  EXPECT_EQ(ReadFileBytes(registry.Path), before);
  // The same file again only updates its description.
  EXPECT_EQ(RunZorv({"packages", "add", TestPackage("good")}), 0);
  // Still one entry: adding a known path again must not make a duplicate.
  EXPECT_THAT(KnownPaths(), ElementsAre(TestPackage("good")));
  std::filesystem::remove_all(::testing::TempDir() + "namesake");
}

// The listing really loads the packages, so it can give four outcomes: loaded, file missing,
// loaded but Register raised an error, and refused for a missing entry point. The status is 0 all
// the same, as the listing itself worked.
TEST(PackagesCommand, ListsEachKnownPackageWithWhetherItLoaded) {
  RegistryScope registry("list", KnownPackagesExport({{BuiltPackage(), "ZORVIDExperts 1.2"},
                                                      {"C:\\Gone\\dclgone.bpl", "Gone"},
                                                      {TestPackage("throws_register"), "Test"},
                                                      {TestPackage("no_finalize"), "Broken"}}));
  ::testing::internal::CaptureStdout();
  const int result = RunZorv({"packages"});
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, 0);
  EXPECT_THAT(out, HasSubstr(BuiltPackage() + "\n  ZORVIDExperts 1.2\n  loaded\n"));
  EXPECT_THAT(out, HasSubstr("C:\\Gone\\dclgone.bpl\n  Gone\n  not loaded: no such file\n"));
  EXPECT_THAT(out, HasSubstr("  loaded, not registered: IOTAServices not available (U_Test, line 63)\n"));
  EXPECT_THAT(out, HasSubstr("  not loaded: Can't load package " + TestPackage("no_finalize") +
                             ": it has no entry point Finalize\n"));
}

TEST(PackagesCommand, RemovingReportsWhyTheRegistryCouldNotBeWritten) {
  RegistryScope registry("remove_readonly", KnownPackagesExport({{"C:\\Gone\\dclgone.bpl", "Gone"}}));
  // The bytes are kept to show that a refused write leaves the file whole, neither emptied nor
  // half written.
  const std::string before = ReadFileBytes(registry.Path);
  ::chmod(registry.Path.c_str(), 0444);
  ::testing::internal::CaptureStderr();
  const int result = RunZorv({"packages", "remove", "C:\\Gone\\dclgone.bpl"});
  const std::string err = ::testing::internal::GetCapturedStderr();
  ::chmod(registry.Path.c_str(), 0644);
  EXPECT_NE(result, 0);
  // The cause has to be the failed write. Reporting an unknown package instead would send the user
  // looking for a wrong path.
  EXPECT_THAT(err, HasSubstr("it is read-only"));
  EXPECT_THAT(err, ::testing::Not(HasSubstr("is not a known package")));
  EXPECT_EQ(ReadFileBytes(registry.Path), before);
}

// Two links that point at each other make opening the registry fail with an error other than a
// missing file, which would rightly read as no packages.
TEST(PackagesCommand, AnUnreadableRegistryFailsInsteadOfListingNoPackages) {
  RegistryScope registry("loop");
  // Clears a link left by an earlier run, since create_symlink throws when the name is taken.
  std::filesystem::remove(registry.Path + ".other");
  std::filesystem::create_symlink(registry.Path + ".other", registry.Path);
  std::filesystem::create_symlink(registry.Path, registry.Path + ".other");
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int result = RunZorv({"packages"});
  // Ends the first capture, because gtest allows only one capture of a stream at a time and the
  // compile below needs its own.
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  // A compile in CI that could load no package did not do its job either.
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int compiled = RunZorv({"compile", std::string(ZORV_SOURCE_DIR) + "/examples/Project1.dpr"});
  const std::string compileOut = ::testing::internal::GetCapturedStdout();
  const std::string compileErr = ::testing::internal::GetCapturedStderr();
  // Both links go before the checks, so the loop is gone from the test folder whatever they find.
  std::filesystem::remove(registry.Path + ".other");
  std::filesystem::remove(registry.Path);
  EXPECT_NE(result, 0);
  EXPECT_THAT(out, ::testing::Not(HasSubstr("No known packages")));
  EXPECT_THAT(err, HasSubstr("Too many levels of symbolic links"));
  // The project itself is sound, so the failure can only come from the packages, as the summary
  // text checked below says.
  EXPECT_EQ(compiled, 1);
  EXPECT_THAT(compileErr, HasSubstr("Cannot read registry file"));
  EXPECT_THAT(compileOut, HasSubstr("Compile failed: "));
  EXPECT_THAT(compileOut, HasSubstr("(a package could not be loaded); 0 module(s) saved\n"));
}

// Covers three refusals: a missing file, a file without the entry point Initialize, and a loadable
// package whose name cannot be stored. Each gives status 1, and the registry, which holds the key
// with no values, keeps its bytes.
TEST(PackagesCommand, RefusesAFileThatIsNoPackage) {
  RegistryScope registry("refuse", KnownPackagesExport({}));
  const std::string before = ReadFileBytes(registry.Path);
  EXPECT_EQ(RunZorv({"packages", "add", TestPackage("does_not_exist")}), 1);
  EXPECT_EQ(RunZorv({"packages", "add", TestPackage("no_initialize")}), 1);
  // A name the registry's text cannot hold would be registered as another path.
  const std::string latin1 = ::testing::TempDir() + "caf\xE9.bpl";
  // A good package is copied, so only the name can be the reason for refusal. The byte E9 opens a
  // three-byte sequence in UTF-8, but a dot follows it, so the path is not valid text.
  std::filesystem::copy_file(TestPackage("good"), latin1, std::filesystem::copy_options::overwrite_existing);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunZorv({"packages", "add", latin1}), 1);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("not UTF-8 text"));
  std::filesystem::remove(latin1);
  EXPECT_EQ(ReadFileBytes(registry.Path), before);
}

}  // namespace
