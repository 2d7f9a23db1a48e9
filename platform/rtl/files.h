// Reading and writing whole files. Every file the system writes goes through
// WriteFileAtomically: a crash or a failed write leaves the old file or the new one,
// never half of one. Paths may be Windows drive paths or use '\' (see paths.h).
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The file's bytes. Raises EFOpenError "Cannot open file "path". reason" when it cannot
// be opened or read.
std::string ReadFileBytes(const std::string& path);
// As ReadFileBytes, but false (with the reason) instead of an exception.
bool TryReadFileBytes(const std::string& path, std::string& bytes, std::string* error = nullptr);

// A regular file read a piece at a time, for files too large to hold twice. Opening gives
// the reasons of TryReadFileBytes.
class TFileReader {
public:
  TFileReader();
  TFileReader(const TFileReader&) = delete;
  TFileReader& operator=(const TFileReader&) = delete;
  ~TFileReader();

  bool Open(const std::string& path, std::string* error = nullptr);
  // The size the file had when it was opened.
  uint64_t Size() const { return fSize; }
  // Appends up to count more bytes to into; false at the end of the file. A read that
  // fails raises EReadError "Cannot read file "path". reason".
  bool ReadMore(std::string& into, size_t count);
  // Why the last read failed.
  const std::string& ReadFailure() const { return fReason; }

private:
  int fFd = -1;
  uint64_t fSize = 0;
  std::string fPath;
  std::string fReason;
  // What the file was when opened, and the hash of what was read of it so far.
  std::string fKey;
  struct stat fInfo {};
  uint64_t fHash = 0, fHashPending = 0, fHashLength = 0;  // filestore::THashState, fed piece by piece
  unsigned fHashPendingBytes = 0;
  uint64_t fRead = 0;
  // The bytes a live save transaction holds for the file (save_transaction.h).
  std::shared_ptr<const std::string> fMemory;
  size_t fMemoryPos = 0;
};

// Why path cannot be read as a file, in the words every command uses ("The drive is not
// mapped to a folder", "No such file or directory", "Not a regular file", "Too many
// levels of symbolic links" ...); "" when it names a regular file.
std::string FileUnreadableReason(const std::string& path);

// Writes bytes to a new file beside path, flushes it to the disk and renames it over path
// (a link is followed: its target is replaced). An existing file keeps its mode, its
// extended attributes, and its owner and group as far as this user may give them. A
// read-only file ("Cannot save path: it is read-only"), another user's file (the new one
// would be this user's), a file with other hard links (a new file would leave them with
// the old bytes) and a file that is no longer the one this
// process read ("... changed on disk since it was read") are refused and left alone. On
// failure the old file is untouched, nothing is left behind and EFCreateError
// "Cannot create file "path". reason" is raised. Inside a save transaction
// (save_transaction.h) the file is checked now and written when the transaction commits.
void WriteFileAtomically(const std::string& path, const std::string& bytes);

// What reading and saving tell the user on the way (a wait for another program's lock, a
// save of a stopped run completed): to the handler, else to the error stream.
void SetFileNoticeHandler(std::function<void(const std::string&)> handler);
void FileNotice(const std::string& text);
