// Reading and writing whole files. Every file the system writes goes through
// WriteFileAtomically: a crash or a failed write leaves the old file or the new one,
// never half of one. Paths may be Windows drive paths or use '\' (see paths.h).
#pragma once

#include <cstdint>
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
  TFileReader() = default;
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
};

// Why path cannot be read as a file, in the words every command uses ("The drive is not
// mapped to a folder", "No such file or directory", "Not a regular file", "Too many
// levels of symbolic links" ...); "" when it names a regular file.
std::string FileUnreadableReason(const std::string& path);

// Writes bytes to a temporary file in the same folder, flushes it to the disk and renames
// it over path (a link is followed: its target is replaced). An existing file keeps its
// mode, and its owner and group as far as this user may give them. A read-only file
// ("Cannot save path: it is read-only") and a file with other hard links (a new file
// would leave them with the old bytes) are refused and left alone. Temporary files left
// by interrupted saves of the same file, whose process is gone, are removed. On failure
// the old file is untouched, the temporary file is removed and EFCreateError
// "Cannot create file "path". reason" is raised.
void WriteFileAtomically(const std::string& path, const std::string& bytes);
