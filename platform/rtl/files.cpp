#include "rtl/files.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

#include "rtl/exceptions.h"
#include "rtl/paths.h"

namespace {

std::string Reason(int error) { return std::strerror(error); }

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a path finally names: links are followed (a dangling link names its target).
bool ResolveLinks(std::string path, std::string& out, int& error) {
  for (int depth = 0; depth < 40; ++depth) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      out = path;
      return true;
    }
    std::string target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 256) + 1, '\0');
    ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) {
      error = errno;
      return false;
    }
    target.resize(static_cast<size_t>(length));
    path = !target.empty() && target[0] == '/' ? target : FolderOf(path) + "/" + target;
  }
  error = ELOOP;
  return false;
}

// The start of the names of a target's temporary files: "." + (a part of) its name + ".".
// The target's name may take all a folder allows for one name; the temporary file's name
// keeps a part of it, room left for what follows.
std::string TempPrefix(const std::string& target) {
  std::string name = target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1);
  if (name.size() > 64) name.resize(64);
  return "." + name + ".";
}

std::string TempName(const std::string& folder, const std::string& target) {
  static std::atomic<unsigned> counter{0};
  static thread_local std::mt19937 random{std::random_device{}()};
  return folder + "/" + TempPrefix(target) + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
         std::to_string(random() % 1000000) + ".tmp";
}

// The process id of a temporary file's name ("PID-N-R.tmp" after the prefix), or 0 when
// the rest of the name is not of that shape.
pid_t TempOwner(const std::string& rest) {
  size_t pos = 0;
  auto digits = [&]() {
    size_t start = pos;
    while (pos < rest.size() && rest[pos] >= '0' && rest[pos] <= '9') ++pos;
    return pos > start && pos - start <= 10;
  };
  if (!digits()) return 0;
  pid_t pid = static_cast<pid_t>(std::stoll(rest.substr(0, pos)));
  for (int part = 0; part < 2; ++part) {
    if (pos >= rest.size() || rest[pos++] != '-' || !digits()) return 0;
  }
  return rest.compare(pos, std::string::npos, ".tmp") == 0 ? pid : 0;
}

bool ProcessIsAlive(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// A save interrupted by a crash or a kill leaves its temporary copy behind; the next save
// of the same file removes those whose process is gone (a live one may still be saving).
void RemoveStaleTempFiles(const std::string& folder, const std::string& target) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const std::string prefix = TempPrefix(target);
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    pid_t owner = TempOwner(name.substr(prefix.size()));
    if (owner > 0 && !ProcessIsAlive(owner)) ::unlink((folder + "/" + name).c_str());
  }
  ::closedir(dir);
}

// A file nobody may write (no write permission bit, or none for this user) is the user's
// decision to keep it as it is.
bool IsReadOnly(const std::string& target, const struct stat& info) {
  return (info.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string FileUnreadableReason(const std::string& path) {
  std::string local = LocalPath(path);
  if (local.empty()) return "The drive is not mapped to a folder";
  struct stat info;
  if (::stat(local.c_str(), &info) != 0) return Reason(errno);
  return S_ISREG(info.st_mode) ? "" : "Not a regular file";
}

TFileReader::~TFileReader() {
  if (fFd >= 0) ::close(fFd);
}

bool TFileReader::Open(const std::string& path, std::string* error) {
  std::string local = LocalPath(path);
  if (local.empty()) {
    if (error) *error = "The drive is not mapped to a folder";
    return false;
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
  fFd = fd;
  fSize = static_cast<uint64_t>(info.st_size);
  fPath = path;
  return true;
}

bool TFileReader::ReadMore(std::string& into, size_t count) {
  if (fFd < 0 || count == 0) return false;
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
    return n > 0;
  }
}

bool TryReadFileBytes(const std::string& path, std::string& bytes, std::string* error) {
  TFileReader reader;
  if (!reader.Open(path, error)) return false;
  std::string data;
  // Room for the whole file at once: growing a large string would copy it again and again.
  data.reserve(static_cast<size_t>(reader.Size()) + 1);
  try {
    while (reader.ReadMore(data, std::max<size_t>(65536, static_cast<size_t>(reader.Size()) + 1 - data.size()))) {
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

void WriteFileAtomically(const std::string& path, const std::string& bytes) {
  auto fail = [&](const std::string& reason) -> void {
    throw EFCreateError("Cannot create file \"" + path + "\". " + reason);
  };
  std::string local = LocalPath(path);
  if (local.empty()) fail("The drive is not mapped to a folder");
  std::string target;
  int error = 0;
  if (!ResolveLinks(local, target, error)) fail(Reason(error));
  std::string folder = FolderOf(target);

  struct stat old;
  bool hadOld = ::stat(target.c_str(), &old) == 0;
  if (hadOld && !S_ISREG(old.st_mode)) fail("Not a regular file");
  if (hadOld && IsReadOnly(target, old)) throw EFCreateError("Cannot save " + path + ": it is read-only");
  // Replacing the file would leave its other names with the old bytes.
  if (hadOld && old.st_nlink > 1)
    throw EFCreateError("Cannot save " + path + ": it has " + std::to_string(old.st_nlink) +
                        " hard links, which saving would break");
  RemoveStaleTempFiles(folder, target);

  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = TempName(folder, target);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) fail(Reason(errno));
  }
  if (fd < 0) fail(Reason(EEXIST));

  bool ok = WriteAll(fd, bytes);
  if (ok && hadOld) {
    // Owner and group as far as this user may give them (root keeps both; another user
    // keeps a group it belongs to); the mode after them, as chown clears set-id bits.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
      [[maybe_unused]] int groupKept = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    ok = ::fchmod(fd, old.st_mode & 07777) == 0;
  }
  if (ok) ok = ::fsync(fd) == 0;
  int savedErrno = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    savedErrno = errno;
  }
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    savedErrno = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    fail(Reason(savedErrno));
  }
  // The rename itself reaches the disk with the folder.
  int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
}
