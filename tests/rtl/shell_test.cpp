/*
 * Checks what becomes of Windows-style requests to open something: by default they are recorded,
 * an installed handler can take them over, and OpenWithDesktop passes some of them to an external
 * program. The handler and the record are shared by the whole process, so the fixture resets both
 * around each test. As on Windows, a result above 32 means success. The opener test puts a small
 * script in the place of the desktop's program and reads back what the script logged.
 */
#include "rtl/shell.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

class Shell : public testing::Test {
protected:
  void SetUp() override {
    SetShellHandler(nullptr);
    ClearRecordedShellRequests();
  }
  // Resetting afterwards matters as well, since a handler may refer to local variables of the test
  // that installed it.
  void TearDown() override { SetUp(); }
};

TEST_F(Shell, RequestsAreRecordedNotRunByDefault) {
  // Only the address is used, to show that the parent pointer arrives unchanged.
  int window = 0;
  HINSTANCE result = ShellExecuteA(&window, "open", "https://zorv.example/", nullptr, nullptr, SW_SHOWNORMAL);
  EXPECT_GT(result, 32);
  ShellExecuteA(nullptr, nullptr, "mailto:support@zorv.example", "-x \"y\"", "C:\\", SW_SHOW);
  std::vector<TShellRequest> recorded = RecordedShellRequests();
  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_EQ(recorded[0].parent, &window);
  EXPECT_EQ(recorded[0].verb, "open");
  EXPECT_EQ(recorded[0].file, "https://zorv.example/");
  // A null pointer is recorded as an empty string.
  EXPECT_EQ(recorded[0].parameters, "");
  EXPECT_EQ(recorded[0].show, SW_SHOWNORMAL);
  EXPECT_EQ(RecordedShellRequestLines(),
            (std::vector<std::string>{
                "open \"https://zorv.example/\" parameters \"\" folder \"\" show 1",
                "(default) \"mailto:support@zorv.example\" parameters \"-x \\\"y\\\"\" folder \"C:\\\\\" show 5"}));
  ClearRecordedShellRequests();
  EXPECT_TRUE(RecordedShellRequests().empty());
}

TEST_F(Shell, AnInstalledHandlerGetsTheRequestAndGivesTheResult) {
  std::vector<std::string> seen;
  TShellHandler previous = SetShellHandler([&](const TShellRequest& r) -> HINSTANCE {
    seen.push_back(r.verb + " " + r.file + " " + r.directory);
    return r.file.empty() ? SE_ERR_FNF : 42;
  });
  // SetUp removed any handler, so there is no previous one to return.
  EXPECT_FALSE(previous);
  EXPECT_EQ(ShellExecuteA(nullptr, "open", "https://x", "", "/tmp", SW_SHOWNORMAL), 42);
  EXPECT_EQ(ShellExecuteA(nullptr, "open", "", "", "", SW_SHOWNORMAL), SE_ERR_FNF);
  EXPECT_EQ(seen, (std::vector<std::string>{"open https://x /tmp", "open  "}));
  // A handler replaces the recording; it does not run beside it.
  EXPECT_TRUE(RecordedShellRequests().empty());

  // A handler that raises is a failed call, not an exception through the caller.
  SetShellHandler([](const TShellRequest&) -> HINSTANCE { throw std::runtime_error("no browser"); });
  EXPECT_LE(ShellExecuteA(nullptr, "open", "https://x", nullptr, nullptr, SW_SHOWNORMAL), 32);

  // The handler being replaced is returned, here the one that raises.
  EXPECT_TRUE(SetShellHandler(nullptr));  // back to recording
  ShellExecuteA(nullptr, "open", "https://x", nullptr, nullptr, SW_SHOWNORMAL);
  EXPECT_EQ(RecordedShellRequests().size(), 1u);
}

// The desktop's opener gets a web or mail address as its one argument, with no shell
// between that could read anything in it; anything else never reaches it.
TEST_F(Shell, TheDesktopOpenerGetsOnlyWebAndMailAddressesAsOneArgument) {
  // The process id keeps test runs at the same time out of each other's folder.
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / ("zorv_opener_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string log = (dir / "args").string();
  const std::string opener = (dir / "opener").string();
  // For each call the script appends the number of arguments and the first one, so an address
  // split in two would show as a count other than 1.
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << log << "'\n";
  chmod(opener.c_str(), 0755);
  setenv("ZORV_OPENER", opener.c_str(), 1);
  // If a shell read this address, "&" and ";" would split it and the touch command would create
  // the file "ran", which is checked for below.
  const std::string tricky = "https://example.org/a?b=1&c=$(touch " + (dir / "ran").string() + ");x";
  EXPECT_GT(OpenWithDesktop({nullptr, "open", tricky, "", "", SW_SHOWNORMAL}), 32);
  // The scheme is matched without regard to letter case, and an empty verb counts as opening.
  EXPECT_GT(OpenWithDesktop({nullptr, "", "MAILTO:suporte@example.org", "", "", SW_SHOWNORMAL}), 32);
  // A web scheme with nothing after it is refused too.
  for (const char* refused : {"file:///etc/passwd", "/bin/sh", "calc.exe", "javascript:x", "https://", ""})
    EXPECT_EQ(OpenWithDesktop({nullptr, "open", refused, "", "", SW_SHOWNORMAL}), SE_ERR_NOASSOC) << refused;
  EXPECT_EQ(OpenWithDesktop({nullptr, "print", "https://example.org", "", "", SW_SHOWNORMAL}), SE_ERR_NOASSOC);
  // The log is read straight after the calls, so the test needs each opener to have finished by
  // the time OpenWithDesktop returns.
  std::ifstream in(log);
  std::stringstream lines;
  lines << in.rdbuf();
  // Exactly two lines, so none of the refused requests started the script.
  EXPECT_EQ(lines.str(), "1|" + tricky + "\n1|MAILTO:suporte@example.org\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "ran"));
  // An opener that cannot be started is a failed call.
  setenv("ZORV_OPENER", (dir / "missing").c_str(), 1);
  EXPECT_EQ(OpenWithDesktop({nullptr, "open", "https://example.org", "", "", SW_SHOWNORMAL}), SE_ERR_NOASSOC);
  unsetenv("ZORV_OPENER");
  std::filesystem::remove_all(dir);
}

}  // namespace
