// The host's package loader over small test packages, each leaving out an entry point
// or failing in one of them.
#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/ide/package_loader.h"
#include "vcl/widgetset.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using zorv::TPackageLoader;
using zorv::TPackageLoaderEvents;

// Only builds the path and does not look whether the file exists, which the missing-file case
// relies on.
std::string TestPackage(const std::string& variant) {
  return std::string(ZORV_OUTPUT_DIR) + "/testpackages/" + variant + ".bpl";
}

// How often an entry point of a loaded test package ran.
int Calls(const std::string& path, const char* entry) {
  // RTLD_NOLOAD gives a handle only when the library is already mapped, so asking never loads it.
  // The result is -1 when it is not mapped, lacks the counting function or does not know the entry
  // point.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return -1;
  auto calls = reinterpret_cast<int (*)(const char*)>(dlsym(handle, "TestPackage_Calls"));
  int result = calls ? calls(entry) : -1;
  // Gives back the reference that the dlopen above took, so that asking does not change how long
  // the library stays.
  dlclose(handle);
  return result;
}

// Collects what the loader reports. The callbacks hold a pointer to this object, so it must be
// declared before the loader, must outlive it and must not be moved: the loader's destructor still
// reports through it.
struct Recorder {
  std::vector<std::string> Failures;
  std::vector<std::string> Progress;
  TPackageLoaderEvents Events() {
    TPackageLoaderEvents events;
    events.Failure = [this](const std::string& m) { Failures.push_back(m); };
    events.Progress = [this](const std::string& m) { Progress.push_back(m); };
    return events;
  }
};

// Path is a function, so the path is made when the test runs and not when the cases are listed;
// NotALibrary writes its file at that moment.
struct RefusedCase {
  const char* Name;
  std::string (*Path)();
  const char* Reason;
};
// Makes GoogleTest show the case's name instead of the raw bytes of the struct.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.Name; }

class RefusedPackage : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedPackage, IsReportedWithItsPathAndReasonAndSkipped) {
  const RefusedCase& c = GetParam();
  const std::string path = c.Path();
  Recorder recorder;
  TPackageLoader loader(recorder.Events());
  EXPECT_FALSE(loader.Load(path));
  // Stops here unless there is exactly one failure, since the next lines index the list.
  ASSERT_EQ(recorder.Failures.size(), 1u);
  EXPECT_THAT(recorder.Failures[0], HasSubstr("Can't load package " + path));
  EXPECT_THAT(recorder.Failures[0], HasSubstr(c.Reason));
  EXPECT_TRUE(loader.Packages().empty());

  // The loader goes on with the next package.
  EXPECT_TRUE(loader.Load(TestPackage("good")));
  EXPECT_EQ(loader.Packages().size(), 1u);
}

// Writes 20 lines of 43 bytes, 860 in all. That is longer than a 64-byte ELF header, so the
// refusal comes from the content and not from the length. The stream is flushed and closed on
// return, before the loader reads the file.
std::string NotALibrary() {
  std::string path = ::testing::TempDir() + "not_a_library.bpl";
  std::ofstream out(path);
  for (int i = 0; i < 20; ++i) out << "This is a text file, not a shared library.\n";
  return path;
}

// The cases go from a file that cannot be found, through libraries lacking an entry point, to one
// whose Initialize throws. The names become part of the test names, so they must be unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Loader, RefusedPackage,
    ::testing::Values(
        RefusedCase{"missing_file", [] { return TestPackage("does_not_exist"); }, "No such file"},
        RefusedCase{"not_a_library", NotALibrary, "it is not a shared library (no ELF header)"},
        RefusedCase{"no_initialize", [] { return TestPackage("no_initialize"); }, "no entry point Initialize"},
        RefusedCase{"no_finalize", [] { return TestPackage("no_finalize"); }, "no entry point Finalize"},
        RefusedCase{"no_register", [] { return TestPackage("no_register"); }, "no entry point Register"},
        RefusedCase{"throws_in_start_up", [] { return TestPackage("throws_initialize"); }, "Start step failed"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(PackageLoader, PackageFailingInStartUpIsNotRegisteredNorFinalized) {
  Recorder recorder;
  {
    TPackageLoader loader(recorder.Events());
    EXPECT_FALSE(loader.Load(TestPackage("throws_initialize")));
  }
  // Its code stays mapped, so its counters can still be read.
  EXPECT_EQ(Calls(TestPackage("throws_initialize"), "Initialize"), 1);
  EXPECT_EQ(Calls(TestPackage("throws_initialize"), "Register"), 0);
  EXPECT_EQ(Calls(TestPackage("throws_initialize"), "Finalize"), 0);
}

TEST(PackageLoader, FailingRegisterIsReportedAndThePackageStaysLoadedUntilUnload) {
  Recorder recorder;
  TPackageLoader loader(recorder.Events());
  const std::string path = TestPackage("throws_register");
  // Load answers true although Register failed: the result tells whether the package is loaded,
  // and Registered tells the rest.
  ASSERT_TRUE(loader.Load(path));
  EXPECT_THAT(recorder.Failures, ElementsAre("IOTAServices not available (U_Test, line 63)"));
  ASSERT_NE(loader.Find(path), nullptr);
  EXPECT_FALSE(loader.Find(path)->Registered);

  // The count is taken before the unload and compared as a difference, because an earlier load in
  // the same process may already have raised it.
  const int finalized = Calls(path, "Finalize");
  EXPECT_TRUE(loader.Unload(path));
  EXPECT_EQ(Calls(path, "Finalize"), finalized + 1);
  EXPECT_EQ(loader.Find(path), nullptr);
}

TEST(PackageLoader, FailingFinalizeIsReportedAndThePackageStillUnloads) {
  Recorder recorder;
  TPackageLoader loader(recorder.Events());
  const std::string path = TestPackage("throws_finalize");
  ASSERT_TRUE(loader.Load(path));
  // The exception from Finalize is turned into a report, so Unload still succeeds and takes the
  // package off the list. The second Unload answers false because nothing is left to find.
  EXPECT_TRUE(loader.Unload(path));
  EXPECT_THAT(recorder.Failures, ElementsAre("Nothing to finalize (U_Test, line 7)"));
  EXPECT_TRUE(loader.Packages().empty());
  EXPECT_FALSE(loader.Unload(path));
}

// The error of the session driving the IDE (a script's impossible gesture) is no
// package failure to report: it goes through to the session, the loader left sound.
TEST(PackageLoader, TheDrivingSessionsFailureGoesThroughEveryEntryPoint) {
  Recorder recorder;
  TPackageLoader loader(recorder.Events());
  // The exception leaves Load itself, and the package must not stay half loaded in the list.
  EXPECT_THROW(loader.Load(TestPackage("session_fails_initialize")), ESessionError);
  EXPECT_EQ(loader.Find(TestPackage("session_fails_initialize")), nullptr);

  const std::string registering = TestPackage("session_fails_register");
  EXPECT_THROW(loader.Load(registering), ESessionError);
  ASSERT_NE(loader.Find(registering), nullptr);  // loaded, as after any failing Register
  EXPECT_FALSE(loader.Find(registering)->Registered);

  const std::string finalizing = TestPackage("session_fails_finalize");
  ASSERT_TRUE(loader.Load(finalizing));
  EXPECT_THROW(loader.Unload(finalizing), ESessionError);
  // The package is taken off the list even though the exception passes through Unload, so the
  // loader's destructor does not finalize it again.
  EXPECT_EQ(loader.Find(finalizing), nullptr);
  EXPECT_EQ(Calls(finalizing, "Finalize"), 1);
  EXPECT_TRUE(recorder.Failures.empty());
}

TEST(PackageLoader, RunsInitializeThenRegisterAndUnloadsInReverseOrder) {
  Recorder recorder;
  const std::string first = TestPackage("good"), second = TestPackage("second");
  // Calls gives -1 for a package not yet mapped, which counts as 0 here. A first load then gives 0
  // + 1 = 1, and after three earlier loads 3 + 1 = 4.
  const int initialized = Calls(first, "Initialize") < 0 ? 0 : Calls(first, "Initialize");
  {
    // The block ends the loader, whose destructor unloads the packages; the last two progress
    // messages come from there.
    TPackageLoader loader(recorder.Events());
    ASSERT_TRUE(loader.Load(first));
    ASSERT_TRUE(loader.Load(second));
    EXPECT_EQ(Calls(first, "Initialize"), initialized + 1);
    EXPECT_EQ(loader.Find(first)->Description, "Loader test package");
    EXPECT_TRUE(loader.Find(first)->Registered);
  }
  EXPECT_THAT(recorder.Progress,
              ElementsAre("Loaded package " + first + " (Loader test package)", "Registered package " + first,
                          "Loaded package " + second + " (Loader test package)", "Registered package " + second,
                          "Unloaded package " + second, "Unloaded package " + first));
  EXPECT_TRUE(recorder.Failures.empty());
}

TEST(PackageLoader, RefusesAPackageThatIsAlreadyLoaded) {
  Recorder recorder;
  TPackageLoader loader(recorder.Events());
  const std::string path = TestPackage("good");
  ASSERT_TRUE(loader.Load(path));
  const int registered = Calls(path, "Register");
  // The same file under another spelling and through a link.
  const std::string link = ::testing::TempDir() + "good_link.bpl";
  // A link left by an earlier run would make create_symlink throw.
  std::filesystem::remove(link);
  std::filesystem::create_symlink(path, link);
  // Neither spelling equals the loaded path as text, so the loader has to recognise the file
  // itself. Each refusal is reported, and Register does not run again.
  EXPECT_FALSE(loader.Load(std::string(ZORV_OUTPUT_DIR) + "/testpackages/../testpackages/good.bpl"));
  EXPECT_FALSE(loader.Load(link));
  EXPECT_EQ(Calls(path, "Register"), registered);
  EXPECT_EQ(recorder.Failures.size(), 2u);
  EXPECT_EQ(loader.Packages().size(), 1u);
}

}  // namespace
