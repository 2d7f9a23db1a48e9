// The lock that keeps two programs' changes to one registry file apart.
#pragma once

#ifndef ZORV_INSIDE_RTL
#error "rtl/internal headers are the rtl layer's own: use its public headers"
#endif

#include <string>

namespace regfile {

// Holds an exclusive lock on the registry file's folder while a change is read, made
// and written, so two programs changing the file at once do not lose each other's
// change. The file itself cannot carry the lock: every write replaces it. Without a
// folder (nothing written yet) there is nothing to lock.
class FolderLock {
public:
  explicit FolderLock(const std::string& fileName);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

private:
  int fFd = -1;
};

}  // namespace regfile
