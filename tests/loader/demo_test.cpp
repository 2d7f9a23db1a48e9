// The demo over the example project: every step of the package's life shows in order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/commands/cli.h"
#include "tests/support/ide_fixture.h"

namespace {

using zorv_test::RegistryScope;

// Runs the demo command in process and checks its printed text only, so a reworded message in the
// host or in the package's tables has to be changed here too.
TEST(Demo, ShowsWhatTheIdeObservesOfTheLoadTheTickTheCompileAndTheUnload) {
  RegistryScope registry("demo");
  // argv needs writable char pointers, so the strings are held in an array that outlives the call.
  std::string args[] = {"zorv", "demo", std::string(ZORV_SOURCE_DIR) + "/examples"};
  char* argv[] = {args[0].data(), args[1].data(), args[2].data()};
  ::testing::internal::CaptureStdout();
  const int result = zorv::RunCommandLine(3, argv);
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string package = std::string(ZORV_OUTPUT_DIR) + "/ZORVIDEx_1.bpl";
  // Some lines appear twice on purpose: the count of 8 open ones stands before and after the
  // code-insight compile, and only the real compile brings it to none.
  const std::vector<std::string> steps = {
      "Created the registry " + registry.Path,
      "start step of U_ZORV_Reg",
      "Loaded package " + package + " (ZORVIDExperts 1.2)",
      "Registered package " + package,
      "notifiers the IDE holds: 1",
      "timers waiting in the message loop: 1",
      "One second passes",
      "timers waiting in the message loop: 0",
      "main menu: &File &Edit &Search &View &Project &Run &Component &Database &ZORV &Tools &Window &Help",
      // The shipped string table's captions, the shipped settings' shortcuts, the images.
      "menu &ZORV:",
      "    Fechar DataSets  [Shift+Ctrl+D]  (image 16x16)",
      "    Padronizar Nomenclatura  [Shift+Ctrl+N]  (image 16x16)",
      "    Code Snippets  [Ctrl+Alt+S]  (image 16x16)",
      "    Configura\xC3\xA7\xC3\xB5" "es  (image 16x16)",
      "    Editor de Resources  (image 16x16)",
      "Opening Project1.dpr",
      "open datasets and connections: 8 (DM 8)",
      // The package lets a code-insight compile pass, and closes them before a real one.
      "A code-insight compile, told to 1 notifier(s)",
      "open datasets and connections: 8 (DM 8)",
      "Compiling the project, told to 1 notifier(s)",
      "compile succeeded",
      "open datasets and connections: none",
      "end step of U_ZORV_Reg",
      "Unloaded package " + package,
      "notifiers the IDE holds: 0",
      "main menu: &File &Edit &Search &View &Project &Run &Component &Database &Tools &Window &Help",
  };
  EXPECT_EQ(result, 0) << out;
  // Each search starts behind the previous match, so a repeated step needs an occurrence of its
  // own, while other output between the steps is ignored.
  size_t at = 0;
  for (const std::string& step : steps) {
    const size_t found = out.find(step, at);
    // This has to stop the test: going on from npos would wrap round and restart the search near
    // the beginning.
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << step << "\n" << out;
    at = found + step.size();
  }
}

}  // namespace

