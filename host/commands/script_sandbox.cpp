/*
 * Confines the calling process for good: Landlock limits where it can change files, and a seccomp
 * filter makes calls that start programs or processes, among others, fail. EnterScriptSandbox runs
 * the steps in order: count the threads, give up new privileges, restrict writes where the kernel
 * has Landlock, then load the filter. A step that fails raises ESandboxError, and what was applied
 * before it stays in force, so the process should not go on to run a script. A kernel without
 * Landlock is no error: the report carries the version, from which SandboxShortfall words the gap.
 */
#include "host/commands/script_sandbox.h"

#include <fcntl.h>
#include <linux/landlock.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

// Rights of later Landlock versions than the system's headers know.
#ifndef LANDLOCK_ACCESS_FS_REFER
#define LANDLOCK_ACCESS_FS_REFER (1ULL << 13)
#endif
#ifndef LANDLOCK_ACCESS_FS_TRUNCATE
#define LANDLOCK_ACCESS_FS_TRUNCATE (1ULL << 14)
#endif

namespace zorv {
namespace {

std::string Reason(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

// Counts the entries of /proc/self/task, one per thread. An error at any point gives -1, so that a
// partial count is not taken for the whole.
int ThreadCount() {
  std::error_code error;
  int count = 0;
  for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end; it.increment(error))
    ++count;
  return error ? -1 : count;
}

// ---------------------------------------------------------------- Landlock

}  // namespace

// Asks for the version instead of creating a rule set. Any failure, be it a kernel without the
// call or Landlock switched off, gives 0.
int KernelLandlockAbi() {
  const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  return abi < 0 ? 0 : static_cast<int>(abi);
}

namespace {

// Every right that changes the file system, as far as the kernel's version knows them.
uint64_t WriteRights(int abi) {
  uint64_t rights = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
                    LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                    LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK |
                    LANDLOCK_ACCESS_FS_MAKE_SYM;
  // A kernel refuses a rule set that names a right it does not know, so later rights are added by
  // version: 1 gets neither, 2 gets REFER, 3 and up both.
  if (abi >= 2) rights |= LANDLOCK_ACCESS_FS_REFER;
  if (abi >= 3) rights |= LANDLOCK_ACCESS_FS_TRUNCATE;
  return rights;
}

// Closes its descriptor at the end of the scope, also when an exception leaves it. A negative
// value stands for a failed open and is not closed.
class FileDescriptor {
public:
  explicit FileDescriptor(int fd) : fFd(fd) {}
  ~FileDescriptor() {
    if (fFd >= 0) ::close(fFd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fFd; }

private:
  int fFd;
};

void RestrictWrites(int abi, const std::vector<std::string>& folders) {
  landlock_ruleset_attr attributes{};
  // A handled right is denied everywhere except where a rule grants it, so an empty folder list
  // leaves nowhere to write. Reading is not handled and stays as it was. Files already open for
  // writing remain writable.
  attributes.handled_access_fs = WriteRights(abi);
  FileDescriptor ruleset(static_cast<int>(syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0)));
  if (ruleset.Get() < 0) throw ESandboxError(Reason("Landlock refused a rule set", errno));
  for (const std::string& folder : folders) {
    FileDescriptor beneath(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (beneath.Get() < 0) continue;  // a folder that is not there has nothing to write into
    landlock_path_beneath_attr rule{};
    rule.allowed_access = attributes.handled_access_fs;
    rule.parent_fd = beneath.Get();
    if (syscall(SYS_landlock_add_rule, ruleset.Get(), LANDLOCK_RULE_PATH_BENEATH, &rule, 0) != 0)
      throw ESandboxError(Reason(("Landlock refused the folder " + folder).c_str(), errno));
  }
  // Cannot be undone, and it binds the calling thread and what it starts later, not threads
  // already running.
  if (syscall(SYS_landlock_restrict_self, ruleset.Get(), 0) != 0)
    throw ESandboxError(Reason("Landlock could not confine the process", errno));
}

// ---------------------------------------------------------------- seccomp

class Filter {
public:
  // Calls without a rule are allowed, so whatever is to fail must be named in FilterSystemCalls.
  Filter() : fContext(seccomp_init(SCMP_ACT_ALLOW)) {
    if (fContext == nullptr) throw ESandboxError("seccomp could not start a filter");
    // Every thread, including those already running, takes the filter.
    Check(seccomp_attr_set(fContext, SCMP_FLTATR_CTL_TSYNC, 1), "seccomp cannot filter every thread");
  }
  ~Filter() { seccomp_release(fContext); }
  Filter(const Filter&) = delete;
  Filter& operator=(const Filter&) = delete;

  // The call fails with error; with a comparison, only when its argument matches.
  void Refuse(const char* call, int error, const scmp_arg_cmp* compare = nullptr) {
    const int number = seccomp_syscall_resolve_name(call);
    if (number == __NR_SCMP_ERROR) return;  // no such call on this architecture
    Check(seccomp_rule_add_array(fContext, SCMP_ACT_ERRNO(static_cast<uint32_t>(error)), number, compare ? 1 : 0,
                                 compare),
          call);
  }

  // The call fails when argument arg, masked, equals value.
  void RefuseWhen(const char* call, int error, unsigned arg, uint64_t mask, uint64_t value) {
    const scmp_arg_cmp compare{arg, SCMP_CMP_MASKED_EQ, mask, value};
    Refuse(call, error, &compare);
  }

  void Load() { Check(seccomp_load(fContext), "seccomp could not load the filter"); }

private:
  static void Check(int result, const char* what) {
    // libseccomp returns its errors as negative errno values, hence the sign change.
    if (result < 0) throw ESandboxError(Reason(what, -result));
  }

  scmp_filter_ctx fContext;
};

void FilterSystemCalls() {
  Filter filter;
  for (const char* call : {"execve", "execveat", "fork", "vfork", "process_vm_writev", "socket"})
    filter.Refuse(call, EPERM);
  // clone3 hides its flags in memory the filter cannot read: "not there" makes the C
  // library use clone, whose flags it can.
  filter.Refuse("clone3", ENOSYS);
#ifdef ZORV_SANITIZER_LEAK_CHECK
  filter.RefuseWhen("clone", EPERM, 0, CLONE_THREAD | CLONE_VM, 0);
#else
  // Matches when CLONE_THREAD is absent from the flags: a new process fails with EPERM, while a
  // new thread may still start.
  filter.RefuseWhen("clone", EPERM, 0, CLONE_THREAD, 0);
  filter.Refuse("ptrace", EPERM);
#endif
  // The request is an int: the upper half of the register must not hide it.
  for (uint64_t request : {uint64_t{TIOCSTI}, uint64_t{TIOCLINUX}})
    filter.RefuseWhen("ioctl", EPERM, 1, 0xFFFFFFFFu, request);
  // Until this call the rules exist only in the library's context and nothing is refused.
  filter.Load();
}

}  // namespace

TSandboxReport EnterScriptSandbox(const std::vector<std::string>& writableFolders) {
  // Landlock would leave other running threads unconfined, so any count but 1 is refused, the
  // unknown -1 included.
  const int threads = ThreadCount();
  if (threads != 1)
    throw ESandboxError("the process has " +
                        (threads < 0 ? std::string("an unknown number of") : std::to_string(threads)) +
                        " threads; the sandbox confines a process of one");
  // Comes before the rest because the kernel lets an unprivileged process confine itself only with
  // this set.
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) throw ESandboxError(Reason("no_new_privs", errno));
  if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) throw ESandboxError(Reason("the process stays dumpable", errno));
  TSandboxReport report;
  report.LandlockAbi = KernelLandlockAbi();
  if (report.LandlockAbi > 0) RestrictWrites(report.LandlockAbi, writableFolders);
  FilterSystemCalls();
  return report;
}

// An empty result means nothing to report. The text speaks of writes alone, since the system call
// filter is loaded with or without Landlock.
std::string SandboxShortfall(int landlockAbi) {
  if (landlockAbi > 0) return "";
  return "this kernel has no Landlock (Linux 5.13 or later with landlock among its security modules, lsm=): "
         "the script may write wherever you may; it still cannot start a program or a process";
}

}  // namespace zorv
