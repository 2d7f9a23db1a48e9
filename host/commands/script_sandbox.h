// The sandbox of zorv run: once the IDE has started and opened the files, the process is
// confined by the kernel for the rest of its life, every thread of it, whatever the
// script manages to do inside the interpreter.
//
// - seccomp (every Linux kernel the host runs on): no program can be started (execve,
//   execveat), no process made (fork, vfork, clone without CLONE_THREAD; threads are
//   still made), no process traced or its memory written (ptrace, process_vm_writev), no
//   socket opened (a socket reaches programs that start others for us: a session's
//   service manager, a remote shell) and no characters pushed into the terminal's input
//   (the TIOCSTI and TIOCLINUX ioctls), which the shell would run after zorv ends.
//   A refused call fails with EPERM (ENOSYS for clone3, so the C library falls back to
//   clone, whose flags the filter can read). Code of any other architecture (32-bit
//   calls on a 64-bit system) is killed.
// - Landlock (Linux 5.13 and later, with landlock among the kernel's security modules):
//   files are written, created, removed and renamed only beneath the folders given.
//   Everything else, /proc/self/mem among them, opens for reading only.
// - The process is made not dumpable, so a user other than root cannot open its
//   /proc/PID/mem even where Landlock is missing.
//
// Reading stays open: the script reads what its user may read.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

// Under AddressSanitizer the leak check at exit runs in a task that shares the process's
// memory (clone with CLONE_VM, no CLONE_THREAD) and stops the threads with ptrace: the
// sanitizer builds let those two through, and nothing else more.
#if defined(__SANITIZE_ADDRESS__)
#define ZORV_SANITIZER_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZORV_SANITIZER_LEAK_CHECK 1
#endif
#endif

namespace zorv {

// The sandbox could not be set up; the script must not run.
class ESandboxError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct TSandboxReport {
  // The Landlock ABI version the kernel offers (0: none, so writes are not confined).
  int LandlockAbi = 0;
};

// Confines the calling process for good: writes only beneath writableFolders (the ones
// that exist) where the kernel has Landlock, and the system calls above refused
// everywhere. The process must have one thread (Landlock confines the calling thread and
// the threads it makes afterwards). Raises ESandboxError, with the reason, when
// seccomp cannot be installed or the process has other threads.
TSandboxReport EnterScriptSandbox(const std::vector<std::string>& writableFolders);

// The Landlock ABI version of the running kernel, 0 when it has none.
int KernelLandlockAbi();

// What the sandbox enforces on a kernel with that Landlock ABI, for a warning: "" when
// everything is, else the plain statement of what is not.
std::string SandboxShortfall(int landlockAbi);

}  // namespace zorv
