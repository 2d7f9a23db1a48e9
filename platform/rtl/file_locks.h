// Advisory locks on folders, so two programs reading, changing and writing the same files
// do not lose each other's work. A file cannot carry its own lock: every save replaces it.
// Locks are held per process: taking a folder this process already holds only counts, and
// a shared hold becomes exclusive when asked. Waiting is bounded ($ZORV_LOCK_WAIT seconds,
// 60 by default) and told once through the file notices (files.h).
#pragma once

#include <string>

enum class TLockMode { None, Shared, Exclusive };

// Holds the lock on a folder for its lifetime. Raises EInOutError "FOLDER: another zorv
// has held it for N s; try again when it ends" when the wait runs out. An empty or
// missing folder holds nothing.
class TFolderLock {
public:
  TFolderLock(const std::string& folder, TLockMode mode);
  ~TFolderLock();
  TFolderLock(const TFolderLock&) = delete;
  TFolderLock& operator=(const TFolderLock&) = delete;

private:
  std::string fKey;
};

// While one is alive, every file read or written (files.h) first locks its folder in the
// scope's mode for the rest of the scope: a command's whole read-modify-write of the
// files it works on is one hold. Scopes nest; the innermost mode holds.
class TFileLockScope {
public:
  explicit TFileLockScope(TLockMode mode);
  ~TFileLockScope();
  TFileLockScope(const TFileLockScope&) = delete;
  TFileLockScope& operator=(const TFileLockScope&) = delete;
};

// Locks path's folder as the innermost scope asks (nothing without a scope).
void LockFolderOfFile(const std::string& path);
