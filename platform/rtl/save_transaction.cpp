#include "rtl/save_transaction.h"

#include <dirent.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <bit>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "rtl/exceptions.h"
#include "rtl/file_locks.h"
#include "rtl/files.h"
#include "rtl/internal/file_store.h"
#include "rtl/paths.h"

const char* const kSaveFolderName = ".zorv-save";

namespace filestore {

namespace {

uint64_t Mix(uint64_t value, uint64_t word) {
  value = (value ^ word) * 0xFF51AFD7ED558CCDull;
  return value ^ (value >> 32);
}

}  // namespace

void HashMore(THashState& state, const char* data, size_t size) {
  state.Length += size;
  size_t i = 0;
  while (state.PendingBytes > 0 && i < size) {
    state.Pending |= static_cast<uint64_t>(static_cast<unsigned char>(data[i++])) << (8 * state.PendingBytes);
    if (++state.PendingBytes == 8) {
      state.Value = Mix(state.Value, state.Pending);
      state.Pending = 0;
      state.PendingBytes = 0;
    }
  }
  for (; i + 8 <= size; i += 8) {
    uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&word, data + i, 8);
    } else {
      for (int b = 0; b < 8; ++b) word |= static_cast<uint64_t>(static_cast<unsigned char>(data[i + b])) << (8 * b);
    }
    state.Value = Mix(state.Value, word);
  }
  for (; i < size; ++i)
    state.Pending |= static_cast<uint64_t>(static_cast<unsigned char>(data[i])) << (8 * state.PendingBytes++);
}

uint64_t HashValue(const THashState& state) { return Mix(Mix(state.Value, state.Pending), state.Length); }

uint64_t Hash(const char* data, size_t size) {
  THashState state;
  HashMore(state, data, size);
  return HashValue(state);
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

namespace {

// The real path of a folder, resolved once a process (a readlink for each step of the path
// otherwise, for every file opened); empty when it cannot be resolved. A folder renamed
// while the process runs keeps the name it had when first resolved.
std::string RealFolder(const std::string& folder) {
  static std::mutex guard;
  static std::map<std::string, std::string> known;
  std::lock_guard<std::mutex> lock(guard);
  if (auto it = known.find(folder); it != known.end()) return it->second;
  char resolved[PATH_MAX];
  std::string real = ::realpath(folder.c_str(), resolved) ? resolved : "";
  if (!real.empty()) known.emplace(folder, real);
  return real;
}

}  // namespace

std::string FileKey(const std::string& localPath) {
  const size_t slash = localPath.rfind('/');
  const std::string name = localPath.substr(slash == std::string::npos ? 0 : slash + 1);
  // A file that is no link (or not there yet): its folder's real path and its name.
  if (!name.empty() && name != "." && name != "..") {
    struct stat info;
    const bool noLink = ::lstat(localPath.c_str(), &info) == 0 ? !S_ISLNK(info.st_mode) : errno == ENOENT;
    const std::string folder = noLink ? RealFolder(FolderOf(localPath)) : "";
    if (!folder.empty()) return (folder == "/" ? "" : folder) + "/" + name;
  }
  // A link (or a name that cannot be examined): resolved whole, as it stands now.
  char resolved[PATH_MAX];
  if (::realpath(localPath.c_str(), resolved)) return resolved;
  if (!::realpath(FolderOf(localPath).c_str(), resolved)) return {};
  std::string folder = resolved;
  return (folder == "/" ? "" : folder) + "/" + name;
}

}  // namespace filestore

namespace {

using filestore::FolderOf;

std::string Reason(int error) { return std::strerror(error); }

int64_t ModifiedNs(const struct stat& info) {
  return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// ---- What this process read -------------------------------------------------------------

struct TReadMark {
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = 0;
  int64_t Modified = 0;
  bool Hashed = false;
  uint64_t Hash = 0;
};

std::mutex& LedgerGuard() {
  static std::mutex guard;
  return guard;
}
std::map<std::string, TReadMark>& Ledger() {
  static std::map<std::string, TReadMark> ledger;
  return ledger;
}

bool ReadWhole(const std::string& path, std::string& bytes) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  bytes.clear();
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return n == 0;
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

// Whether the file is no longer the one this process read: another program replaced or
// changed it since. The same bytes under a new time or inode are still the same file.
bool ChangedSinceRead(const std::string& key, const std::string& target, bool exists, const struct stat& now) {
  std::lock_guard<std::mutex> lock(LedgerGuard());
  auto it = Ledger().find(key);
  if (it == Ledger().end()) return false;
  TReadMark& mark = it->second;
  // A file removed since is made again: nobody's bytes are replaced.
  if (!exists) return false;
  if (mark.Device == now.st_dev && mark.Inode == now.st_ino && mark.Size == now.st_size &&
      mark.Modified == ModifiedNs(now))
    return false;
  std::string bytes;
  if (!mark.Hashed || mark.Size != now.st_size || !ReadWhole(target, bytes)) return true;
  return filestore::Hash(bytes.data(), bytes.size()) != mark.Hash;
}

// ---- Paths --------------------------------------------------------------------------------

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

// ---- Temporary files of the older form -----------------------------------------------------

// Saves of earlier versions left ".NAME.PID-N-R.tmp" beside the file; removed when their
// process is gone, as those versions did.
pid_t OldTempOwner(const std::string& rest) {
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

void RemoveOldTempFiles(const std::string& folder, const std::string& target) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  std::string name = target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1);
  if (name.size() > 64) name.resize(64);
  const std::string prefix = "." + name + ".";
  while (dirent* entry = ::readdir(dir)) {
    std::string found = entry->d_name;
    if (found.compare(0, prefix.size(), prefix) != 0) continue;
    pid_t owner = OldTempOwner(found.substr(prefix.size()));
    if (owner > 0 && ::kill(owner, 0) != 0 && errno != EPERM) ::unlinkat(::dirfd(dir), found.c_str(), 0);
  }
  ::closedir(dir);
}

// ---- A folder's save area ------------------------------------------------------------------

std::string AreaOf(const std::string& folder) { return (folder == "/" ? "" : folder) + "/" + kSaveFolderName; }

// A run's files in an area start with its id: "rPIDxHEX" then ".lock", ".journal",
// ".journal.part" or "-N.tmp".
std::string RunIdOf(const std::string& name) {
  if (name.size() < 2 || name[0] != 'r') return {};
  size_t end = name.find_first_of("-.");
  if (end == std::string::npos) return {};
  for (size_t i = 1; i < end; ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return {};
  return name.substr(0, end);
}

std::string NewRunId() {
  static std::mt19937_64 random{std::random_device{}()};
  static std::mutex guard;
  std::lock_guard<std::mutex> lock(guard);
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(random()));
  return "r" + std::to_string(::getpid()) + "x" + hex;
}

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return names;
  while (dirent* entry = ::readdir(d)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(d);
  return names;
}

void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Flock with a short bounded wait: the exclusive holds of an area last a few milliseconds.
bool FlockBriefly(int fd, int op) {
  for (int tries = 0; tries < 1000; ++tries) {
    if (::flock(fd, op | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return true;  // no locks on this file system
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// ---- Journals ------------------------------------------------------------------------------

struct TJournal {
  std::vector<std::string> Folders;                           // each holding a copy
  std::vector<std::pair<std::string, std::string>> Replaces;  // temporary file, target
};

std::string Field(const std::string& text) { return std::to_string(text.size()) + ":" + text; }

std::string JournalText(const std::string& runId, const TJournal& journal) {
  std::string text = "zorv save journal 1\nrun " + runId + "\n";
  for (const std::string& folder : journal.Folders) text += "folder " + Field(folder) + "\n";
  for (const auto& [temp, target] : journal.Replaces) text += "replace " + Field(temp) + " " + Field(target) + "\n";
  return text + "end\n";
}

bool ParseJournal(const std::string& text, TJournal& journal) {
  size_t pos = 0;
  auto line = [&](std::string& word) {
    size_t end = text.find_first_of(" \n", pos);
    if (end == std::string::npos) return false;
    word = text.substr(pos, end - pos);
    pos = end;
    return true;
  };
  auto field = [&](std::string& value) {
    if (pos >= text.size() || text[pos] != ' ') return false;
    ++pos;
    size_t colon = text.find(':', pos);
    if (colon == std::string::npos || colon == pos || colon - pos > 8) return false;
    size_t size = std::stoul(text.substr(pos, colon - pos));
    if (colon + 1 + size > text.size()) return false;
    value = text.substr(colon + 1, size);
    pos = colon + 1 + size;
    return true;
  };
  auto endOfLine = [&]() { return pos < text.size() && text[pos++] == '\n'; };
  if (text.compare(0, 20, "zorv save journal 1\n") != 0) return false;
  pos = 20;
  std::string word;
  while (line(word)) {
    if (word == "end") return true;
    if (word == "run") {
      size_t end = text.find('\n', pos);
      if (end == std::string::npos) return false;
      pos = end;
    } else if (word == "folder") {
      std::string folder;
      if (!field(folder)) return false;
      journal.Folders.push_back(folder);
    } else if (word == "replace") {
      std::string temp, target;
      if (!field(temp) || !field(target)) return false;
      journal.Replaces.emplace_back(temp, target);
    } else {
      return false;
    }
    if (!endOfLine()) return false;
  }
  return false;
}

bool Exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

std::string ListOf(const std::vector<std::string>& files) {
  std::string list;
  for (const std::string& f : files) list += (list.empty() ? "" : ", ") + f;
  return list;
}

// A dead run's journal: when every folder it names holds its copy, the run had written
// all its new files and begun replacing: the replacements are completed. Otherwise it
// replaced nothing (or everything, and was removing its journals): what is left of its
// new files is removed.
void Recover(const std::string& runId, const std::string& journalPath) {
  std::string text;
  TJournal journal;
  bool readable = ReadWhole(journalPath, text) && ParseJournal(text, journal);
  bool complete = readable;
  for (const std::string& folder : journal.Folders)
    if (!Exists(AreaOf(folder) + "/" + runId + ".journal")) complete = false;
  std::vector<std::string> done;
  if (complete) {
    for (const auto& [temp, target] : journal.Replaces)
      if (Exists(temp) && ::rename(temp.c_str(), target.c_str()) == 0) done.push_back(target);
    for (const std::string& folder : journal.Folders) SyncFolder(folder);
    FileNotice("completed the save of an earlier run that was stopped while saving (" +
               std::to_string(journal.Replaces.size()) + " file(s)" +
               (done.empty() ? "" : "; replaced now: " + ListOf(done)) + ")");
  } else {
    for (const auto& [temp, target] : journal.Replaces)
      if (::unlink(temp.c_str()) == 0) done.push_back(target);
    if (!done.empty())
      FileNotice("undid the save of an earlier run that was stopped before it replaced any file (left as they were: " +
                 ListOf(done) + ")");
  }
  for (const std::string& folder : journal.Folders) ::unlink((AreaOf(folder) + "/" + runId + ".journal").c_str());
  ::unlink(journalPath.c_str());
}

// Deals with the files of every run in the area that is gone (its lock file free or
// missing): its journal recovered, its temporary files removed, its lock file last.
void Sweep(const std::string& area, const std::string& ownRun) {
  std::set<std::string> runs;
  for (const std::string& name : Names(area))
    if (std::string run = RunIdOf(name); !run.empty() && run != ownRun) runs.insert(run);
  for (const std::string& run : runs) {
    const std::string lockPath = area + "/" + run + ".lock";
    int lockFd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (lockFd < 0 && errno != ENOENT) continue;  // another user's run: not ours to judge
    if (lockFd >= 0 && ::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
      ::close(lockFd);  // alive
      continue;
    }
    if (Exists(area + "/" + run + ".journal")) Recover(run, area + "/" + run + ".journal");
    for (const std::string& name : Names(area))
      if (RunIdOf(name) == run && name != run + ".lock") ::unlink((area + "/" + name).c_str());
    ::unlink(lockPath.c_str());
    if (lockFd >= 0) ::close(lockFd);
  }
}

// One folder's area as a run uses it: the folder itself held shared (a run removing an
// empty area holds it exclusively) and, for a transaction, the run's own lock file.
struct TArea {
  std::string Folder, Dir;
  int DirFd = -1;
  int LockFd = -1;
  std::vector<std::string> Temps;
  bool HasJournal = false;
};

// Opens (and with create, makes) the folder's area; false with the reason when it
// cannot be made, or (without create) when there is none.
bool OpenArea(TArea& area, const std::string& folder, const std::string& runId, bool create, std::string& error) {
  area.Folder = folder;
  area.Dir = AreaOf(folder);
  for (int attempt = 0; attempt < 20 && area.DirFd < 0; ++attempt) {
    if (create && ::mkdir(area.Dir.c_str(), 0777) != 0 && errno != EEXIST) {
      error = Reason(errno);
      return false;
    }
    int fd = ::open(area.Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT && create) continue;
      error = errno == ENOENT ? "" : Reason(errno);
      return false;
    }
    if (!FlockBriefly(fd, LOCK_SH)) {
      ::close(fd);
      error = "its " + std::string(kSaveFolderName) + " folder stays locked";
      return false;
    }
    // Removed while this run waited (it was empty): make it again.
    struct stat held, now;
    if (::fstat(fd, &held) != 0 || held.st_nlink == 0 || ::stat(area.Dir.c_str(), &now) != 0 ||
        now.st_ino != held.st_ino || now.st_dev != held.st_dev) {
      ::close(fd);
      if (!create) return false;
      continue;
    }
    area.DirFd = fd;
  }
  if (area.DirFd < 0) {
    error = "its " + std::string(kSaveFolderName) + " folder keeps disappearing";
    return false;
  }
  if (create) {
    // What a run keeps here is never the user's: git leaves out the whole folder.
    int fd = ::open((area.Dir + "/.gitignore").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      [[maybe_unused]] ssize_t written = ::write(fd, "*\n", 2);
      ::close(fd);
    }
  }
  if (!runId.empty()) {
    area.LockFd = ::open((area.Dir + "/" + runId + ".lock").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (area.LockFd < 0) {
      error = Reason(errno);
      ::close(area.DirFd);
      area.DirFd = -1;
      return false;
    }
    ::flock(area.LockFd, LOCK_EX);
  }
  Sweep(area.Dir, runId);
  return true;
}

// Removes the run's own files from the area and the area itself when nobody else uses it
// and nothing is left in it.
void CloseArea(TArea& area, const std::string& runId) {
  if (area.DirFd < 0) return;
  for (const std::string& temp : area.Temps) ::unlink(temp.c_str());
  if (area.HasJournal) ::unlink((area.Dir + "/" + runId + ".journal").c_str());
  if (area.LockFd >= 0) {
    ::unlink((area.Dir + "/" + runId + ".lock").c_str());
    ::close(area.LockFd);
    area.LockFd = -1;
  }
  if (::flock(area.DirFd, LOCK_EX | LOCK_NB) == 0) {
    std::vector<std::string> left = Names(area.Dir);
    if (left.empty() || (left.size() == 1 && left[0] == ".gitignore")) {
      ::unlink((area.Dir + "/.gitignore").c_str());
      ::rmdir(area.Dir.c_str());
    }
  }
  ::close(area.DirFd);
  area.DirFd = -1;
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

// The old file's extended attributes (ACLs, security labels, the user's own) on the new
// one, as far as this user may set them; the others are left out.
void CopyExtendedAttributes(const std::string& from, int to) {
  ssize_t size = ::listxattr(from.c_str(), nullptr, 0);
  if (size <= 0) return;
  std::string names(static_cast<size_t>(size), '\0');
  size = ::listxattr(from.c_str(), names.data(), names.size());
  if (size <= 0) return;
  names.resize(static_cast<size_t>(size));
  for (size_t pos = 0; pos < names.size();) {
    const std::string name = names.c_str() + pos;
    pos += name.size() + 1;
    ssize_t length = ::getxattr(from.c_str(), name.c_str(), nullptr, 0);
    if (length < 0) continue;
    std::string value(static_cast<size_t>(length), '\0');
    length = ::getxattr(from.c_str(), name.c_str(), value.data(), value.size());
    if (length < 0) continue;
    value.resize(static_cast<size_t>(length));
    [[maybe_unused]] int set = ::fsetxattr(to, name.c_str(), value.data(), value.size(), 0);
  }
}

// A file nobody may write (no write permission bit, or none for this user) is the user's
// decision to keep it as it is.
bool IsReadOnly(const std::string& target, const struct stat& info) {
  return (info.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0;
}

thread_local TSaveTransaction* gCurrent = nullptr;

}  // namespace

// ---- The transaction -------------------------------------------------------------------------

struct TSaveTransaction::TState {
  struct TFile {
    std::string Shown;   // as the caller named it
    std::string Target;  // the file replaced (links followed)
    std::string Key;
    std::shared_ptr<const std::string> Bytes;
  };
  std::vector<TFile> Files;
  std::vector<std::string> Failures;
  bool Failed = false;

  [[noreturn]] static void Fail(const std::string& shown, const std::string& reason) {
    throw EFCreateError("Cannot create file \"" + shown + "\". " + reason);
  }

  // Why the file cannot be replaced now (raised), as every save says it.
  static void Check(const TFile& file, struct stat& old, bool& hadOld) {
    hadOld = ::stat(file.Target.c_str(), &old) == 0;
    if (hadOld && !S_ISREG(old.st_mode)) Fail(file.Shown, "Not a regular file");
    if (hadOld && IsReadOnly(file.Target, old)) throw EFCreateError("Cannot save " + file.Shown + ": it is read-only");
    // A new file is this user's: in a folder this user may write, replacing another user's
    // file would take it from its owner (only root can give it back).
    if (hadOld && ::geteuid() != 0 && old.st_uid != ::geteuid())
      throw EFCreateError("Cannot save " + file.Shown + ": it belongs to another user, whose file a save would take");
    // Replacing the file would leave its other names with the old bytes.
    if (hadOld && old.st_nlink > 1)
      throw EFCreateError("Cannot save " + file.Shown + ": it has " + std::to_string(old.st_nlink) +
                          " hard links, which saving would break");
    if (ChangedSinceRead(file.Key, file.Target, hadOld, old))
      throw EFCreateError("Cannot save " + file.Shown + ": " + file.Shown + " changed on disk since it was read");
  }

  void Stage(const std::string& path, const std::string& bytes) {
    try {
      TFile file;
      file.Shown = path;
      std::string local = LocalPath(path);
      if (local.empty()) Fail(path, "The drive is not mapped to a folder");
      int error = 0;
      if (!ResolveLinks(local, file.Target, error)) Fail(path, Reason(error));
      LockFolderOfFile(file.Target);
      filestore::RecoverFolder(FolderOf(file.Target));
      // The journal names files by their full paths: the next run may start elsewhere.
      file.Key = filestore::FileKey(file.Target);
      if (file.Key.empty()) file.Key = file.Target;
      file.Target = file.Key;
      struct stat old;
      bool hadOld = false;
      Check(file, old, hadOld);
      file.Bytes = std::make_shared<const std::string>(bytes);
      for (TFile& staged : Files)
        if (staged.Key == file.Key) {
          staged.Bytes = file.Bytes;
          return;
        }
      Files.push_back(std::move(file));
    } catch (const Exception&) {
      Failed = true;
      throw;
    }
  }
};

TSaveTransaction::TSaveTransaction() : fState(std::make_unique<TState>()), fOuter(gCurrent) { gCurrent = this; }

TSaveTransaction::~TSaveTransaction() { gCurrent = fOuter; }

TSaveTransaction* TSaveTransaction::Current() { return gCurrent; }

const std::vector<std::string>& TSaveTransaction::Failures() const { return fState->Failures; }

std::vector<std::string> TSaveTransaction::Files() const {
  std::vector<std::string> files;
  for (const auto& f : fState->Files) files.push_back(f.Shown);
  return files;
}

bool TSaveTransaction::Commit() {
  TState& s = *fState;
  // Later saves of this thread go straight to their files.
  if (gCurrent == this) gCurrent = fOuter;
  if (s.Failed) return false;
  if (s.Files.empty()) return true;

  // Every file is checked before any is written.
  std::vector<struct stat> olds(s.Files.size());
  std::vector<bool> hadOld(s.Files.size());
  for (size_t i = 0; i < s.Files.size(); ++i) {
    try {
      bool had = false;
      TState::Check(s.Files[i], olds[i], had);
      hadOld[i] = had;
    } catch (const Exception& e) {
      s.Failures.push_back(e.Message());
    }
  }
  if (!s.Failures.empty()) return false;

  const std::string runId = NewRunId();
  std::map<std::string, TArea> areas;
  auto abandon = [&]() {
    for (auto& [folder, area] : areas) CloseArea(area, runId);
    return false;
  };

  // 1. The new files, beside their targets.
  std::vector<std::string> temps(s.Files.size());
  for (size_t i = 0; i < s.Files.size(); ++i) {
    const TState::TFile& file = s.Files[i];
    const std::string folder = FolderOf(file.Target);
    auto fail = [&](const std::string& reason) {
      s.Failures.push_back("Cannot create file \"" + file.Shown + "\". " + reason);
      return abandon();
    };
    auto found = areas.find(folder);
    if (found == areas.end()) {
      TArea area;
      std::string error;
      if (!OpenArea(area, folder, runId, true, error)) return fail(error.empty() ? Reason(ENOENT) : error);
      found = areas.emplace(folder, std::move(area)).first;
      RemoveOldTempFiles(folder, file.Target);
    }
    TArea& area = found->second;
    temps[i] = area.Dir + "/" + runId + "-" + std::to_string(i) + ".tmp";
    int fd = ::open(temps[i].c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return fail(Reason(errno));
    area.Temps.push_back(temps[i]);
    bool ok = WriteAll(fd, *file.Bytes);
    if (ok && hadOld[i]) {
      // Owner and group as far as this user may give them (root keeps both; another user
      // keeps a group it belongs to), the extended attributes, and the mode last, as
      // chown clears set-id bits.
      if (::fchown(fd, olds[i].st_uid, olds[i].st_gid) != 0) {
        [[maybe_unused]] int groupKept = ::fchown(fd, static_cast<uid_t>(-1), olds[i].st_gid);
      }
      CopyExtendedAttributes(file.Target, fd);
      ok = ::fchmod(fd, olds[i].st_mode & 07777) == 0;
    }
    if (ok) ok = ::fsync(fd) == 0;
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
      ok = false;
      savedErrno = errno;
    }
    if (!ok) return fail(Reason(savedErrno));
  }

  // 2. The journal, in every folder written to, when more than one file is replaced.
  if (s.Files.size() > 1) {
    TJournal journal;
    for (const auto& [folder, area] : areas) journal.Folders.push_back(folder);
    for (size_t i = 0; i < s.Files.size(); ++i) journal.Replaces.emplace_back(temps[i], s.Files[i].Target);
    const std::string text = JournalText(runId, journal);
    for (auto& [folder, area] : areas) {
      const std::string part = area.Dir + "/" + runId + ".journal.part";
      int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      bool ok = fd >= 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
      int savedErrno = errno;
      if (fd >= 0) ::close(fd);
      if (ok && ::rename(part.c_str(), (area.Dir + "/" + runId + ".journal").c_str()) != 0) {
        ok = false;
        savedErrno = errno;
      }
      if (!ok) {
        ::unlink(part.c_str());
        s.Failures.push_back("Cannot create the save journal in \"" + folder + "\". " + Reason(savedErrno));
        return abandon();
      }
      area.HasJournal = true;
      SyncFolder(area.Dir);
    }
  }

  // 3. The replacements. A failure now leaves the journal for the next run to complete.
  for (size_t i = 0; i < s.Files.size(); ++i) {
    if (::rename(temps[i].c_str(), s.Files[i].Target.c_str()) != 0) {
      s.Failures.push_back("Cannot create file \"" + s.Files[i].Shown + "\". " + Reason(errno) +
                           (s.Files.size() > 1 ? " (the next run completes the save)" : ""));
      for (auto& [folder, area] : areas) {
        area.HasJournal = false;
        area.Temps.clear();
        ::close(area.LockFd);  // the run's lock goes: the next run finds its journal
        area.LockFd = -1;
        CloseArea(area, runId);
      }
      return false;
    }
  }
  for (const auto& [folder, area] : areas) SyncFolder(folder);

  // What this process now knows of each file it wrote.
  for (const TState::TFile& file : s.Files) {
    struct stat now;
    if (::stat(file.Target.c_str(), &now) != 0) continue;
    std::lock_guard<std::mutex> lock(LedgerGuard());
    Ledger()[file.Key] = TReadMark{now.st_dev, now.st_ino, now.st_size, ModifiedNs(now), true,
                                   filestore::Hash(file.Bytes->data(), file.Bytes->size())};
  }

  // 4. The journals and the run's own files go.
  for (auto& [folder, area] : areas) {
    area.Temps.clear();
    CloseArea(area, runId);
  }
  return true;
}

namespace filestore {

void NoteRead(const std::string& key, const struct stat& info, bool hashed, uint64_t hash) {
  if (key.empty()) return;
  std::lock_guard<std::mutex> lock(LedgerGuard());
  Ledger()[key] = TReadMark{info.st_dev, info.st_ino, info.st_size, ModifiedNs(info), hashed, hash};
}

std::shared_ptr<const std::string> StagedBytes(const std::string& key) {
  if (!gCurrent || key.empty()) return nullptr;
  for (const auto& file : gCurrent->State().Files)
    if (file.Key == key) return file.Bytes;
  return nullptr;
}

void RecoverFolder(const std::string& folder) {
  static std::mutex guard;
  static std::set<std::string> done;
  char resolved[PATH_MAX];
  const std::string key = ::realpath(folder.c_str(), resolved) ? resolved : folder;
  {
    std::lock_guard<std::mutex> lock(guard);
    if (!done.insert(key).second) return;
  }
  if (!Exists(AreaOf(folder))) return;
  TArea area;
  std::string error;
  if (OpenArea(area, folder, "", false, error)) CloseArea(area, "");
}

}  // namespace filestore

void WriteFileAtomically(const std::string& path, const std::string& bytes) {
  if (TSaveTransaction* current = TSaveTransaction::Current()) {
    current->State().Stage(path, bytes);
    return;
  }
  TSaveTransaction single;
  single.State().Stage(path, bytes);
  if (!single.Commit())
    throw EFCreateError(single.Failures().empty() ? "Cannot create file \"" + path + "\"" : single.Failures().front());
}
