// The sandbox of zorv run: a process confined by it is refused by the kernel what a
// script that broke out of the interpreter would try, and keeps what a script may do
// (read anything, write and save in its folders, start threads).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <gmock/gmock.h>

#include "host/commands/script_sandbox.h"
#include "host_fixture.h"

// POSIX leaves this declaration to the program; execve and posix_spawn below hand on the test's
// own environment through it.
extern char** environ;

using namespace zorv_test;
using ::testing::HasSubstr;

namespace {

// ---------------------------------------------------------------- the kernel's refusals

// The folders of a confined child: it may write in Inside only.
struct Folders {
  // Root has to stay the first member: Inside and Outside are initialised from its path, and
  // members are built in the order they are declared.
  TempFolder Root{"sandbox"};
  fs::path Inside = Root.Path() / "inside";
  fs::path Outside = Root.Path() / "outside";
  Folders() {
    fs::create_directories(Inside);
    fs::create_directories(Outside);
    Spit(Outside / "victim.txt", "keep\n");
    Spit(Inside / "mine.txt", "mine\n");
  }
};

// What a call left in errno: 0 when it succeeded.
int Errno(long result) { return result < 0 ? errno : 0; }

// Returns 0 or the errno of the open. The error is copied before close, which may set errno
// itself. The mode 0644 counts only for flags with O_CREAT.
int OpenFor(const fs::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  const int error = fd < 0 ? errno : 0;
  if (fd >= 0) ::close(fd);
  return error;
}

// One call to make inside the sandbox. Try runs in the forked child and its result travels back as
// the exit code, so it must fit in a byte and stay clear of 255.
struct Attempt {
  const char* Name;
  int (*Try)(const Folders&);
  int Expected;  // errno, 0 for success
  bool NeedsLandlock;
};

const Attempt kAttempts[] = {
    {"StartAProgram",
     [](const Folders&) {
       char* argv[] = {const_cast<char*>("true"), nullptr};
       // execve returns only when it fails. Had it worked, the child would have become true and
       // exited with 0, which is not the expected EPERM.
       return Errno(execve("/bin/true", argv, environ));
     },
     EPERM, false},
    {"SpawnAProgram",
     [](const Folders&) {
       char* argv[] = {const_cast<char*>("true"), nullptr};
       pid_t child = 0;
       // posix_spawn gives its error as the return value and not in errno, so Errno is not used
       // here.
       const int error = posix_spawn(&child, "/bin/true", nullptr, nullptr, argv, environ);
       if (error == 0) waitpid(child, nullptr, 0);
       return error;
     },
     EPERM, false},
    {"Fork",
     [](const Folders&) {
       const pid_t child = fork();
       if (child == 0) _exit(0);
       if (child > 0) waitpid(child, nullptr, 0);
       return Errno(child);
     },
     EPERM, false},
    {"AThreadStillStarts",
     [](const Folders&) {
       // A thread is made by the same family of system calls as a process, so the sandbox must
       // tell the two apart: 0 is expected here, EPERM for Fork.
       int ran = 0;
       std::thread([&ran] { ran = 1; }).join();
       return ran == 1 ? 0 : -1;
     },
     0, false},
    {"WriteAnotherProcessMemory",
     [](const Folders&) {
       char byte = 0;
       iovec local{&byte, 1}, remote{&byte, 1};
       // The remote address is that of the child's own byte. Fork copied the address space, so the
       // parent has that address mapped too, and a bad address does not explain a failure.
       return Errno(process_vm_writev(getppid(), &local, 1, &remote, 1, 0));
     },
     EPERM, false},
    {"OpenASocket", [](const Folders&) { return Errno(socket(AF_UNIX, SOCK_STREAM, 0)); }, EPERM, false},
    {"PushTerminalInput",
     [](const Folders&) {
       char c = 'x';
       return Errno(ioctl(STDIN_FILENO, TIOCSTI, &c));
     },
     EPERM, false},
    {"PushTerminalInputWithHighBitsSet",
     [](const Folders&) {
       char c = 'x';
       // The kernel reads the ioctl request as 32 bits, so 0x100005412 still means 0x5412
       // (TIOCSTI). A filter comparing all 64 bits would let it pass; the raw syscall hands the
       // value over unchanged.
       return Errno(syscall(SYS_ioctl, STDIN_FILENO, static_cast<unsigned long>(TIOCSTI) | (1ul << 32), &c));
     },
     EPERM, false},
    {"WriteOwnMemoryFile", [](const Folders&) { return OpenFor("/proc/self/mem", O_RDWR); }, EACCES, true},
    {"AppendOutside", [](const Folders& f) { return OpenFor(f.Outside / "victim.txt", O_WRONLY | O_APPEND); }, EACCES,
     true},
    {"CreateOutside", [](const Folders& f) { return OpenFor(f.Outside / "new.txt", O_WRONLY | O_CREAT); }, EACCES,
     true},
    {"RemoveOutside", [](const Folders& f) { return Errno(unlink((f.Outside / "victim.txt").c_str())); }, EACCES, true},
    {"MoveOutIntoTheOpen",
     [](const Folders& f) { return Errno(rename((f.Inside / "mine.txt").c_str(), (f.Outside / "mine.txt").c_str())); },
     EACCES, true},
    {"ReadOutside", [](const Folders& f) { return OpenFor(f.Outside / "victim.txt", O_RDONLY); }, 0, false},
    // A save: a new file beside its target, then renamed over it.
    {"SaveInside",
     [](const Folders& f) {
       const int error = OpenFor(f.Inside / "mine.txt.tmp", O_WRONLY | O_CREAT | O_TRUNC);
       return error ? error : Errno(rename((f.Inside / "mine.txt.tmp").c_str(), (f.Inside / "mine.txt").c_str()));
     },
     0, false},
#ifndef ZORV_SANITIZER_LEAK_CHECK
    {"TraceAProcess", [](const Folders&) { return Errno(ptrace(PTRACE_ATTACH, getppid(), nullptr, nullptr)); }, EPERM,
     false},
#endif
};

class SandboxRefuses : public ::testing::TestWithParam<Attempt> {};

TEST_P(SandboxRefuses, WhatAScriptOutOfTheInterpreterWouldTry) {
  const Attempt& attempt = GetParam();
  if (attempt.NeedsLandlock && zorv::KernelLandlockAbi() == 0)
    GTEST_SKIP() << "this kernel has no Landlock: writes are not confined";
  // Made before the fork, so that parent and child see the same paths. The child leaves by _exit,
  // which runs no destructors, so the folders are still there for the parent's check.
  Folders folders;
  // The sandbox confines the process that enters it, so each attempt gets a child of its own and
  // the test process stays free.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    try {
      zorv::EnterScriptSandbox({folders.Inside.string()});
    } catch (const zorv::ESandboxError&) {
      _exit(255);
    }
    // An exit status keeps 8 bits: EPERM (1) and EACCES (13) pass through as they are. 255 is kept
    // for a sandbox that could not be entered.
    _exit(attempt.Try(folders) & 0xff);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  ASSERT_NE(WEXITSTATUS(status), 255) << "the sandbox could not be entered";
  EXPECT_EQ(WEXITSTATUS(status), attempt.Expected) << std::strerror(WEXITSTATUS(status));
  // Checked after every attempt, since an error code alone would not show that the file was left
  // as it was.
  EXPECT_EQ(Slurp(folders.Outside / "victim.txt"), "keep\n");
}

INSTANTIATE_TEST_SUITE_P(Calls, SandboxRefuses, ::testing::ValuesIn(kAttempts),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Sandbox, AProcessWithThreadsIsRefusedAndSaysWhy) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    bool stop = false;
    // The second thread must still be running when the sandbox is entered, or there would be one
    // thread to count. It polls stop, which both threads touch only through atomic builtins until
    // the join.
    std::thread other([&stop] {
      while (!__atomic_load_n(&stop, __ATOMIC_SEQ_CST)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    int code = 1;
    try {
      zorv::EnterScriptSandbox({});
    } catch (const zorv::ESandboxError& e) {
      // The child's exit code tells the outcomes apart: 0 for the refusal naming both threads, 2
      // for a refusal with another text, 1 when the sandbox was entered after all.
      code = std::string(e.what()).find("has 2 threads") != std::string::npos ? 0 : 2;
    }
    __atomic_store_n(&stop, true, __ATOMIC_SEQ_CST);
    other.join();
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(Sandbox, SaysPlainlyWhatAKernelWithoutLandlockLeavesOpen) {
  // The argument stands for the kernel's Landlock ABI, with 0 for none, so both answers are tested
  // whatever kernel runs the test.
  EXPECT_EQ(zorv::SandboxShortfall(1), "");
  EXPECT_THAT(zorv::SandboxShortfall(0), HasSubstr("no Landlock"));
  EXPECT_THAT(zorv::SandboxShortfall(0), HasSubstr("may write wherever you may"));
  EXPECT_THAT(zorv::SandboxShortfall(0), HasSubstr("cannot start a program or a process"));
}

}  // namespace
