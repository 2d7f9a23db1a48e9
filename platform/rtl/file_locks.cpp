/*
 * Keeps other processes out of a folder by holding flock on the folder itself, counted per
 * process. A scope sets the mode, LockFolderOfFile adds the folder of a path to the newest scope,
 * and the scope's end drops its locks. Locks on one folder share a descriptor through a table,
 * which is closed when the last of them goes. The table and the scope list are guarded by one
 * mutex.
 */
#include "rtl/file_locks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/paths.h"

namespace {

struct THeld {
  int Fd = -1;
  TLockMode Mode = TLockMode::None;
  int Count = 0;
};

struct TScope {
  const TFileLockScope* Owner;
  TLockMode Mode;
  std::vector<std::unique_ptr<TFolderLock>> Held;
  std::vector<std::string> Folders;
};

// Recursive because the guard is taken again on the same thread: LockFolderOfFile builds a
// TFolderLock while holding it, and erasing a scope destroys its locks.
std::recursive_mutex& Guard() {
  static std::recursive_mutex guard;
  return guard;
}
std::map<std::string, THeld>& Table() {
  static std::map<std::string, THeld> table;
  return table;
}
std::vector<TScope>& Scopes() {
  static std::vector<TScope> scopes;
  return scopes;
}

// The whole value must be a number of zero or more: "5" gives 5 seconds, while "5s", "-1" or an
// empty value gives 60.
int WaitSeconds() {
  const char* value = std::getenv("ZORV_LOCK_WAIT");
  if (value && *value) {
    char* end = nullptr;
    long seconds = std::strtol(value, &end, 10);
    if (end && *end == '\0' && seconds >= 0) return static_cast<int>(seconds);
  }
  return 60;
}

// Takes the lock, polling while another process holds it, so the wait can be told and
// bounded.
void Take(int fd, TLockMode mode, const std::string& folder) {
  const int op = (mode == TLockMode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
  if (::flock(fd, op) == 0) return;
  if (errno != EWOULDBLOCK && errno != EINTR) return;  // a file system without locks: nothing to wait for
  const int limit = WaitSeconds();
  FileNotice("waiting for another zorv on " + folder + "...");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit);
  while (::flock(fd, op) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) return;
    if (std::chrono::steady_clock::now() >= deadline)
      throw EInOutError(folder + ": another zorv has held it for " + std::to_string(limit) +
                        " s; try again when it ends");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Device and inode identify the folder, so a relative path, a full path or a symbolic link to it
// finds the same entry.
std::string KeyOf(const struct stat& info) {
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

}  // namespace

TFolderLock::TFolderLock(const std::string& folder, TLockMode mode) {
  if (folder.empty() || mode == TLockMode::None) return;
  std::lock_guard<std::recursive_mutex> lock(Guard());
  struct stat info;
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
  const std::string key = KeyOf(info);
  auto it = Table().find(key);
  // A second open of the folder would have its own flock and conflict with the one this process
  // holds, so the existing descriptor is reused. A shared request under an exclusive lock only
  // raises the count; the mode is not lowered again while the entry lives.
  if (it != Table().end()) {
    if (mode == TLockMode::Exclusive && it->second.Mode != TLockMode::Exclusive) {
      Take(it->second.Fd, mode, folder);
      it->second.Mode = mode;
    }
    ++it->second.Count;
    fKey = key;
    return;
  }
  // Close-on-exec matters because a started program that inherited the descriptor would keep the
  // lock alive after it is closed here.
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  try {
    Take(fd, mode, folder);
  } catch (...) {
    ::close(fd);
    throw;
  }
  Table()[key] = THeld{fd, mode, 1};
  fKey = key;
}

TFolderLock::~TFolderLock() {
  // An empty key means the constructor took no lock, so there is no count to lower.
  if (fKey.empty()) return;
  std::lock_guard<std::recursive_mutex> lock(Guard());
  auto it = Table().find(fKey);
  if (it == Table().end() || --it->second.Count > 0) return;
  ::close(it->second.Fd);
  Table().erase(it);
}

TFileLockScope::TFileLockScope(TLockMode mode) {
  std::lock_guard<std::recursive_mutex> lock(Guard());
  Scopes().push_back(TScope{this, mode, {}, {}});
}

TFileLockScope::~TFileLockScope() {
  std::lock_guard<std::recursive_mutex> lock(Guard());
  // Scopes of objects that live side by side may end in any order.
  for (auto it = Scopes().end(); it != Scopes().begin();)
    if ((--it)->Owner == this) {
      Scopes().erase(it);
      // The erase invalidates the iterator, so the search has to end here.
      return;
    }
}

void LockFolderOfFile(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(Guard());
  // Only the newest scope counts: one of mode None turns locking off even inside a scope that
  // locks.
  if (Scopes().empty() || Scopes().back().Mode == TLockMode::None) return;
  std::string local = LocalPath(path);
  if (local.empty()) return;
  size_t slash = local.rfind('/');
  // "data/a.xml" gives "data", "/a.xml" gives "/" and "a.xml" gives ".".
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : local.substr(0, slash);
  TScope& scope = Scopes().back();
  for (const std::string& held : scope.Folders)
    if (held == folder) return;
  // The lock comes before the folder's name is noted, so when the wait ends in an exception the
  // next call tries again.
  scope.Held.push_back(std::make_unique<TFolderLock>(folder, scope.Mode));
  scope.Folders.push_back(folder);
}
