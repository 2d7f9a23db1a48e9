// Real zorv processes saving while they are killed or while others save the same files:
// a run killed at any moment of a multi-file save leaves a project the next run completes
// (or finds untouched), and writers started together keep each other's work.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

std::string Zorv() { return std::string(ZORV_OUTPUT_DIR) + "/zorv"; }

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A zorv process started with its output going to files of its own (in folder, when given).
pid_t Start(const std::vector<std::string>& args, const std::string& out, const std::string& err,
            const std::string& folder = "") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> all{Zorv()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? pid : -1;
}

int Wait(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct TRun {
  int Code;
  std::string Out, Err;
};

TRun RunZorv(const std::vector<std::string>& args, const fs::path& logs) {
  const std::string out = (logs / "out.txt").string(), err = (logs / "err.txt").string();
  pid_t pid = Start(args, out, err);
  if (pid < 0) return {-1, "", "cannot start zorv"};
  int code = Wait(pid);
  return {code, Slurp(out), Slurp(err)};
}

// The files of a folder by name with their bytes, hidden ones included.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(folder))
    files[e.path().filename().string()] = e.is_regular_file() ? Slurp(e.path()) : "(folder)";
  return files;
}

fs::path CopyOfExamples(const fs::path& where) {
  fs::create_directories(where);
  for (const auto& e : fs::directory_iterator(fs::path(ZORV_SOURCE_DIR) / "examples"))
    if (e.is_regular_file()) fs::copy_file(e.path(), where / e.path().filename());
  return where;
}

// When to kill the saving run, read from what it does on disk.
enum class TMoment { NthNewFile, Journal, NthReplacement, AfterDelay };

// Watches the project folder and the save folder a run makes in it, and kills the run at
// the moment asked for. True when the kill was sent before the run ended.
bool KillAt(pid_t pid, const fs::path& project, TMoment moment, int nth, std::chrono::microseconds delay) {
  int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ::inotify_add_watch(fd, project.c_str(), IN_CREATE | IN_MOVED_TO);
  const auto start = std::chrono::steady_clock::now();
  int newFiles = 0, replacements = 0;
  bool killed = false;
  auto kill = [&]() {
    if (!killed) ::kill(pid, SIGKILL);
    killed = true;
  };
  while (!killed) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      ::close(fd);
      return false;  // ended before the moment came: reaped here
    }
    if (moment == TMoment::AfterDelay && std::chrono::steady_clock::now() - start >= delay) kill();
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 1) <= 0) continue;
    alignas(inotify_event) char buffer[4096];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    for (ssize_t pos = 0; pos < n && !killed;) {
      auto* event = reinterpret_cast<inotify_event*>(buffer + pos);
      pos += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      const std::string name = event->len ? event->name : "";
      if ((event->mask & IN_ISDIR) && name == ".zorv-save")
        ::inotify_add_watch(fd, (project / name).c_str(), IN_CREATE | IN_MOVED_TO);
      else if (moment == TMoment::NthNewFile && (event->mask & IN_CREATE) && name.size() > 4 &&
               name.compare(name.size() - 4, 4, ".tmp") == 0 && ++newFiles == nth)
        kill();
      else if (moment == TMoment::Journal && (event->mask & IN_MOVED_TO) && name.find(".journal") != std::string::npos)
        kill();
      else if (moment == TMoment::NthReplacement && (event->mask & IN_MOVED_TO) &&
               (name.ends_with(".dfm") || name.ends_with(".pas")) && ++replacements == nth)
        kill();
    }
  }
  ::close(fd);
  Wait(pid);
  return true;
}

TEST(InterruptedSave, ARenameKilledAnywhereInItsSaveIsCompletedOrUndoneByTheNextRun) {
  zorv_test::TempFolder folder("zorv_killed");
  const fs::path logs = folder.Path();
  // What an uninterrupted run leaves: the frame, its descendants and the units renamed.
  const fs::path reference = CopyOfExamples(folder.Path() / "reference");
  const std::vector<std::string> rename{"rename", (reference / "Project1.dpr").string(), "--save", "--code-references"};
  const auto t0 = std::chrono::steady_clock::now();
  TRun first = RunZorv(rename, logs);
  const auto runTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
  ASSERT_EQ(first.Code, 0) << first.Err;
  ASSERT_NE(first.Out.find("5 module(s) saved"), std::string::npos) << first.Out;
  const auto expected = Contents(reference);

  const int rounds = kSanitized ? 8 : 28;
  std::mt19937 random(20270104);
  int killedWhileReplacing = 0;
  for (int round = 0; round < rounds; ++round) {
    const fs::path project = CopyOfExamples(folder.Path() / ("round" + std::to_string(round)));
    const auto moment = static_cast<TMoment>(round % 4);
    const int nth = 1 + (round / 4) % 5;
    const auto delay = std::chrono::microseconds(random() % (runTime.count() + 1));
    // Started in the project's folder, the next run from elsewhere.
    pid_t pid = Start({"rename", "Project1.dpr", "--save", "--code-references"}, (logs / "killed-out.txt").string(),
                      (logs / "killed-err.txt").string(), project.string());
    ASSERT_GT(pid, 0);
    const bool killed = KillAt(pid, project, moment, nth, delay);
    const bool journalLeft = fs::exists(project / ".zorv-save") && [&] {
      for (const auto& e : fs::directory_iterator(project / ".zorv-save"))
        if (e.path().extension() == ".journal") return true;
      return false;
    }();
    if (journalLeft) ++killedWhileReplacing;
    // What a killed run left is nothing git would take in.
    if (killed && std::system(("git --version >/dev/null 2>&1")) == 0) {
      const std::string git = "git --git-dir=" + (logs / "git").string() + " --work-tree=" + project.string();
      ASSERT_EQ(std::system((git + " init -q && " + git + " add -A && " + git + " ls-files >" +
                             (logs / "added.txt").string()).c_str()),
                0);
      std::string added = Slurp(logs / "added.txt");
      EXPECT_EQ(added.find(".zorv-save"), std::string::npos) << added;
      fs::remove_all(logs / "git");
    }

    // The next run finishes what was begun, says so, and renames what is left.
    TRun next = RunZorv({"rename", (project / "Project1.dpr").string(), "--save", "--code-references"}, logs);
    const std::string where = "round " + std::to_string(round) + (killed ? " (killed)" : " (ended first)");
    EXPECT_EQ(next.Code, 0) << where << "\n" << next.Out << next.Err;
    if (journalLeft) {
      EXPECT_NE(next.Err.find("completed the save of an earlier run"), std::string::npos) << where << next.Err;
    }
    // Byte for byte what the uninterrupted run gave, and nothing of the runs' own left.
    EXPECT_EQ(Contents(project), expected) << where;
    TRun check = RunZorv({"rename", (project / "Project1.dpr").string(), "--check"}, logs);
    EXPECT_EQ(check.Code, 0) << where << check.Out << check.Err;
  }
  // The kills read from the run's own steps reach its replacements (not a timing guess).
  EXPECT_GT(killedWhileReplacing, 0);
}

// The package's tables in a folder of the test's own.
fs::path CopyOfTables(const fs::path& where) {
  fs::create_directories(where);
  for (const auto& e : fs::directory_iterator(fs::path(ZORV_SOURCE_DIR) / "package" / "data"))
    if (e.is_regular_file()) fs::copy_file(e.path(), where / e.path().filename());
  return where;
}

TEST(ConcurrentWriters, SnippetsAddedAllAtOnceAreAllKept) {
  zorv_test::TempFolder folder("zorv_writers");
  const fs::path tables = CopyOfTables(folder.Path() / "tables");
  const fs::path text = folder.Path() / "snippet.pas";
  std::ofstream(text) << "ShowMessage('x');\n";
  const int writers = kSanitized ? 8 : 20;
  std::vector<pid_t> pids;
  for (int i = 0; i < writers; ++i) {
    const std::string n = std::to_string(i);
    pids.push_back(Start({"snippets", "--tables", tables.string(), "add", "--group", "1", "--description",
                          "concurrent " + n, text.string()},
                         (folder.Path() / ("out" + n)).string(), (folder.Path() / ("err" + n)).string()));
  }
  for (int i = 0; i < writers; ++i) {
    ASSERT_GT(pids[i], 0);
    EXPECT_EQ(Wait(pids[i]), 0) << Slurp(folder.Path() / ("err" + std::to_string(i)));
  }
  TRun list = RunZorv({"snippets", "--tables", tables.string(), "list"}, folder.Path());
  for (int i = 0; i < writers; ++i)
    EXPECT_NE(list.Out.find("  concurrent " + std::to_string(i) + "\n"), std::string::npos) << i << "\n" << list.Out;
  EXPECT_FALSE(fs::exists(tables / ".zorv-save"));
}

// Two writers of one project started together (a rename and a close-datasets, or two
// renames): the second waits for the first and works on what it saved, so both changes
// are on disk and nothing the first renamed is written back under its old name.
TEST(ConcurrentWriters, TwoWritersOfOneProjectKeepBothChanges) {
  zorv_test::TempFolder folder("zorv_writers");
  const std::vector<std::string> rename{"rename", "Project1.dpr", "--save", "--code-references"};
  const std::vector<std::string> close{"close-datasets", "Project1.dpr"};
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> pairs{{rename, close},
                                                                                          {rename, rename}};
  for (int round = 0; round < (kSanitized ? 2 : 6); ++round) {
    const auto& [first, second] = pairs[round % pairs.size()];
    const fs::path project = CopyOfExamples(folder.Path() / ("round" + std::to_string(round)));
    const std::string where = "round " + std::to_string(round) + ": " + first[0] + " with " + second[0];
    pid_t a = Start(first, (folder.Path() / "a.out").string(), (folder.Path() / "a.err").string(), project.string());
    pid_t b = Start(second, (folder.Path() / "b.out").string(), (folder.Path() / "b.err").string(), project.string());
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_EQ(Wait(a), 0) << where << Slurp(folder.Path() / "a.err");
    EXPECT_EQ(Wait(b), 0) << where << Slurp(folder.Path() / "b.err");
    const std::string dpr = (project / "Project1.dpr").string();
    TRun renamed = RunZorv({"rename", dpr, "--check"}, folder.Path());
    EXPECT_EQ(renamed.Code, 0) << where << ": the rename was lost\n" << renamed.Out;
    if (second[0] == "close-datasets") {
      TRun closed = RunZorv({"close-datasets", dpr, "--check"}, folder.Path());
      EXPECT_EQ(closed.Code, 0) << where << ": the close was lost\n" << closed.Out;
    }
    // Nothing refers to a name the rename took away.
    TRun again = RunZorv({"rename", dpr, "--save", "--code-references"}, folder.Path());
    EXPECT_EQ(again.Code, 0) << where << again.Out << again.Err;
  }
}

// Waiting for another zorv is told, and bounded: past the wait the run gives up plainly.
TEST(ConcurrentWriters, AWaitForAnotherZorvIsToldAndBounded) {
  zorv_test::TempFolder folder("zorv_writers");
  const fs::path tables = CopyOfTables(folder.Path() / "tables");
  // A holder of the tables' folder that does not let go: a process holding its lock.
  pid_t holder = ::fork();
  if (holder == 0) {
    int fd = ::open(tables.c_str(), O_RDONLY | O_DIRECTORY);
    ::flock(fd, LOCK_EX);
    ::pause();
    ::_exit(0);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ::setenv("ZORV_LOCK_WAIT", "1", 1);
  const fs::path text = folder.Path() / "snippet.pas";
  std::ofstream(text) << "x\n";
  TRun add = RunZorv({"snippets", "--tables", tables.string(), "add", "--group", "1", "--description", "late", text.string()},
                 folder.Path());
  ::unsetenv("ZORV_LOCK_WAIT");
  ::kill(holder, SIGKILL);
  Wait(holder);
  EXPECT_EQ(add.Code, 2);
  EXPECT_NE(add.Err.find("waiting for another zorv on " + tables.string()), std::string::npos) << add.Err;
  EXPECT_NE(add.Err.find("another zorv has held it for 1 s"), std::string::npos) << add.Err;
  TRun list = RunZorv({"snippets", "--tables", tables.string(), "list"}, folder.Path());
  EXPECT_EQ(list.Out.find("late"), std::string::npos);
}

}  // namespace
