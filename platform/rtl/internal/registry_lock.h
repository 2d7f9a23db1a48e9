// The lock that keeps two programs' changes to one registry file apart.
#pragma once

#ifndef ZORV_INSIDE_RTL
#error "rtl/internal headers are the rtl layer's own: use its public headers"
#endif

#include <memory>
#include <string>

#include "rtl/file_locks.h"

namespace regfile {

// Holds an exclusive lock on the registry file's folder while a change is read, made
// and written, so two programs changing the file at once do not lose each other's
// change. The file itself cannot carry the lock: every write replaces it. Without a
// folder (nothing written yet) there is nothing to lock. The lock is the process's own
// hold of the folder (file_locks.h), so a command holding the folder already goes on.
class FolderLock {
public:
  explicit FolderLock(const std::string& fileName);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

private:
  std::unique_ptr<TFolderLock> fLock;
};

}  // namespace regfile
