#include "rtl/files.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>

#include "rtl/exceptions.h"
#include "rtl/file_locks.h"
#include "rtl/internal/file_store.h"
#include "rtl/paths.h"

namespace {

std::string Reason(int error) { return std::strerror(error); }

std::function<void(const std::string&)>& NoticeHandler() {
  static std::function<void(const std::string&)> handler;
  return handler;
}

}  // namespace

void SetFileNoticeHandler(std::function<void(const std::string&)> handler) { NoticeHandler() = std::move(handler); }

void FileNotice(const std::string& text) {
  if (NoticeHandler())
    NoticeHandler()(text);
  else
    std::cerr << text << std::endl;
}

std::string FileUnreadableReason(const std::string& path) {
  std::string local = LocalPath(path);
  if (local.empty()) return "The drive is not mapped to a folder";
  struct stat info;
  if (::stat(local.c_str(), &info) != 0) return Reason(errno);
  return S_ISREG(info.st_mode) ? "" : "Not a regular file";
}

TFileReader::TFileReader() = default;

TFileReader::~TFileReader() {
  if (fFd >= 0) ::close(fFd);
}

bool TFileReader::Open(const std::string& path, std::string* error) {
  std::string local = LocalPath(path);
  if (local.empty()) {
    if (error) *error = "The drive is not mapped to a folder";
    return false;
  }
  // A folder another zorv is saving into is waited for; what a run stopped while saving
  // there left is completed first; a file this run saved but has not written yet reads
  // as saved.
  std::string key = filestore::FileKey(local);
  LockFolderOfFile(key.empty() ? local : key);
  filestore::RecoverFolder(filestore::FolderOf(key.empty() ? local : key));
  if (auto staged = filestore::StagedBytes(key)) {
    if (fFd >= 0) ::close(fFd);
    fFd = -1;
    fMemory = staged;
    fMemoryPos = 0;
    fSize = staged->size();
    fPath = path;
    fKey.clear();
    return true;
  }
  // Opened without waiting (a pipe would wait for a writer), then only a regular file is
  // read: a pipe or a device may never end.
  int fd = ::open(local.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (error) *error = Reason(errno);
    return false;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (error) *error = "Not a regular file";
    ::close(fd);
    return false;
  }
  if (fFd >= 0) ::close(fFd);
  fMemory.reset();
  fFd = fd;
  fSize = static_cast<uint64_t>(info.st_size);
  fPath = path;
  fKey = key;
  fInfo = info;
  const filestore::THashState fresh;
  fHash = fresh.Value;
  fHashPending = fresh.Pending;
  fHashPendingBytes = fresh.PendingBytes;
  fHashLength = fresh.Length;
  fRead = 0;
  filestore::NoteRead(fKey, fInfo, false, 0);
  return true;
}

bool TFileReader::ReadMore(std::string& into, size_t count) {
  if (count == 0) return false;
  if (fMemory) {
    size_t n = std::min(count, fMemory->size() - fMemoryPos);
    into.append(*fMemory, fMemoryPos, n);
    fMemoryPos += n;
    return n > 0;
  }
  if (fFd < 0) return false;
  const size_t start = into.size();
  into.resize(start + count);
  for (;;) {
    ssize_t n = ::read(fFd, into.data() + start, count);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      fReason = Reason(errno);
      into.resize(start);
      throw EReadError("Cannot read file \"" + fPath + "\". " + fReason);
    }
    into.resize(start + static_cast<size_t>(n));
    filestore::THashState hash{fHash, fHashPending, fHashPendingBytes, fHashLength};
    filestore::HashMore(hash, into.data() + start, static_cast<size_t>(n));
    fHash = hash.Value;
    fHashPending = hash.Pending;
    fHashPendingBytes = hash.PendingBytes;
    fHashLength = hash.Length;
    fRead += static_cast<uint64_t>(n);
    // Read to its end: what a later save checks the file against.
    if (n == 0 && fRead == fSize) filestore::NoteRead(fKey, fInfo, true, filestore::HashValue(hash));
    return n > 0;
  }
}

bool TryReadFileBytes(const std::string& path, std::string& bytes, std::string* error) {
  TFileReader reader;
  if (!reader.Open(path, error)) return false;
  std::string data;
  // Room for the whole file at once: growing a large string would copy it again and again.
  // Each read asks for what is left and one byte more (a file that grew shows itself),
  // never a fixed block the string would fill with zeros first.
  const size_t expected = static_cast<size_t>(reader.Size()) + 1;
  data.reserve(expected);
  try {
    while (
        reader.ReadMore(data, data.size() < expected ? expected - data.size() : std::max<size_t>(data.size(), 4096))) {
    }
  } catch (const EReadError&) {
    if (error) *error = reader.ReadFailure();
    return false;
  }
  bytes = std::move(data);
  return true;
}

std::string ReadFileBytes(const std::string& path) {
  std::string bytes, error;
  if (!TryReadFileBytes(path, bytes, &error)) throw EFOpenError("Cannot open file \"" + path + "\". " + error);
  return bytes;
}

