/*
 * Starts one command with posix_spawnp, waits for that child with wait4 and fills a TProcessRun
 * from its status and resource use. Wall time spans the spawn and the wait, while CPU time and
 * peak memory are the kernel's figures for the child. Callers must look at Failure before
 * ExitCode, which stays -1 when the spawn itself fails.
 */
#include "process_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstring>

extern char** environ;

namespace zorv_bench {

namespace {

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

}  // namespace

TProcessRun RunProcess(const std::vector<std::string>& argv, const std::string& stdoutFile,
                       const std::string& stderrFile) {
  TProcessRun run;
  std::vector<char*> args;
  // These pointers borrow argv's strings, which must stay unchanged until the spawn returns.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    run.Failure = argv[0] + ": " + std::strerror(error);
    return run;
  }
  int status = 0;
  rusage usage{};
  // A signal can interrupt the wait; without the retry, status and usage would be read unfilled.
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  run.WallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.CpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  run.PeakKiB = usage.ru_maxrss;
  // A child killed by signal 9 gives 128 + 9 = 137.
  run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // posix_spawnp reports a program it could not execute as exit status 127.
  if (run.ExitCode == 127) run.Failure = argv[0] + ": could not be run";
  return run;
}

}  // namespace zorv_bench
