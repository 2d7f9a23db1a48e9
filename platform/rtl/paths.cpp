/*
 * Splits and edits path strings with either kind of slash, and maps drive-letter paths onto local
 * folders. The splitting functions share one search for the last delimiter and never touch the
 * disk. LocalPath takes a drive's folder from the environment and walks the remaining names one at
 * a time, matching letter case loosely where the exact name is missing. The existence tests pass
 * their argument through it before asking the system. Nothing is cached, so a changed variable or
 * folder shows on the next call.
 */
#include "rtl/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <vector>

#include "rtl/text.h"

namespace {

bool IsSlash(char c) { return c == '/' || c == '\\'; }

bool IsDriveLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Index of the last delimiter: a slash, or the colon of a leading drive letter.
size_t LastDelimiter(const std::string& path) {
  for (size_t i = path.size(); i-- > 0;) {
    if (IsSlash(path[i])) return i;
    // The colon counts only at index 1 after a letter, so "C:a.txt" splits after the colon.
    if (i == 1 && HasDriveLetter(path)) return i;
  }
  return std::string::npos;
}

// The caller must pass an index inside the string.
bool IsDelimiterAt(const std::string& path, size_t i) {
  return IsSlash(path[i]) || (i == 1 && HasDriveLetter(path));
}

// stat follows symbolic links, so a link to a folder counts as a folder.
bool StatPath(const std::string& path, struct stat& info) { return !path.empty() && ::stat(path.c_str(), &info) == 0; }

bool Exists(const std::string& path) {
  struct stat info;
  return StatPath(path, info);
}

std::string Join(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// The entry of folder whose name equals name without regard to letter case, or "".
std::string FindEntryIgnoringCase(const std::string& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return "";
  std::string found;
  const std::string wanted = AnsiLowerCase(name);
  // If several entries differ only in case, the first one readdir returns wins, and that order is
  // not defined.
  while (dirent* entry = ::readdir(dir)) {
    std::string candidate = entry->d_name;
    if (SameText(candidate, name) || AnsiLowerCase(candidate) == wanted) {
      found = candidate;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

bool IsPathDelimiter(const std::string& s, size_t index) { return index < s.size() && IsSlash(s[index]); }

bool HasDriveLetter(const std::string& path) {
  return path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == DriveDelim;
}

// "C:\dir\f" gives "C:\dir", but "C:\f" gives "C:\" and "/f" gives "/", since dropping a root's
// slash would change its meaning.
std::string ExtractFileDir(const std::string& path) {
  size_t i = LastDelimiter(path);
  if (i == std::string::npos) return "";
  // A slash right after the root (the drive's colon or a leading slash) stays.
  if (IsSlash(path[i]) && i > 0 && !IsDelimiterAt(path, i - 1)) return path.substr(0, i);
  return path.substr(0, i + 1);
}

std::string ExtractFilePath(const std::string& path) {
  size_t i = LastDelimiter(path);
  return i == std::string::npos ? "" : path.substr(0, i + 1);
}

std::string ExtractFileName(const std::string& path) {
  size_t i = LastDelimiter(path);
  return i == std::string::npos ? path : path.substr(i + 1);
}

std::string ExtractFileExt(const std::string& path) {
  std::string name = ExtractFileName(path);
  // Searching the name alone keeps a dot in a folder out: "a.b/c" has no extension. A name such as
  // ".profile" is all extension.
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? "" : name.substr(dot);
}

// ext must bring its own dot; an empty ext removes the current one.
std::string ChangeFileExt(const std::string& path, const std::string& ext) {
  std::string ownExt = ExtractFileExt(path);
  return path.substr(0, path.size() - ownExt.size()) + ext;
}

std::string IncludeTrailingPathDelimiter(const std::string& path) {
  if (!path.empty() && IsSlash(path.back())) return path;
  // A backslash is added only when the path has backslashes and no forward slash; "C:" alone gets
  // PathDelim.
  bool windowsStyle = path.find('\\') != std::string::npos && path.find('/') == std::string::npos;
  return path + (windowsStyle ? '\\' : PathDelim);
}

std::string ExcludeTrailingPathDelimiter(const std::string& path) {
  if (path.empty() || !IsSlash(path.back())) return path;
  if (path.size() == 1) return path;                      // "/"
  if (path.size() == 3 && HasDriveLetter(path)) return path;  // "C:\"
  // Removes one delimiter only, so "a//" becomes "a/".
  return path.substr(0, path.size() - 1);
}

// ---- Windows paths ------------------------------------------------------------------

std::string GetEnvironmentVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? value : "";
}

std::string UserConfigDir() {
  std::string xdg = GetEnvironmentVariable("XDG_CONFIG_HOME");
  if (!xdg.empty()) return xdg;
  std::string home = GetEnvironmentVariable("HOME");
  return home.empty() ? ".config" : Join(home, ".config");
}

// The drive's own variable wins and is returned without checking that the folder exists. Otherwise
// the devices folder, named directly or found under the Wine prefix, must hold a directory such as
// "c:". An empty result means the drive is not mapped.
std::string DriveFolder(char driveLetter) {
  if (!IsDriveLetter(driveLetter)) return "";
  char upper = UpperCase(std::string(1, driveLetter))[0];
  char lower = LowerCase(std::string(1, driveLetter))[0];
  std::string folder = GetEnvironmentVariable(std::string("ZORV_DRIVE_") + upper);
  if (!folder.empty()) return folder;
  std::string devices = GetEnvironmentVariable("ZORV_DOSDEVICES");
  if (devices.empty()) {
    std::string prefix = GetEnvironmentVariable("WINEPREFIX");
    if (!prefix.empty()) devices = Join(prefix, "dosdevices");
  }
  if (devices.empty()) return "";
  std::string entry = Join(devices, std::string(1, lower) + ":");
  struct stat info;
  return StatPath(entry, info) && S_ISDIR(info.st_mode) ? entry : "";
}

std::string LocalPath(const std::string& path) {
  // Without a drive only the slashes change; letter case and ".." are left as they are.
  if (!HasDriveLetter(path)) {
    std::string local = path;
    for (char& c : local)
      if (c == '\\') c = '/';
    return local;
  }
  std::string root = DriveFolder(path[0]);
  if (root.empty()) return "";
  // The names after the drive, with "." and ".." resolved inside the drive: ".." at
  // the root stays at the root, as on Windows, so a path never leaves its drive.
  std::vector<std::string> names;
  size_t start = 2;
  // start may equal the size, which yields an empty name that is dropped. "C:\A\..\b" gives "",
  // "A", "..", "b" and leaves only "b".
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSlash(path[end])) ++end;
    std::string name = path.substr(start, end - start);
    if (name == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
    start = end + 1;
  }
  std::string local = root;
  for (const std::string& name : names) {
    std::string next = Join(local, name);
    // The exact name is tried first, so the folder is scanned only on a miss. A name found neither
    // way is kept as written, which lets the path of a file still to be created resolve through
    // its existing folders.
    if (!Exists(next)) {
      std::string other = FindEntryIgnoringCase(local, name);
      if (!other.empty()) next = Join(local, other);
    }
    local = next;
  }
  return local;
}

bool FileExists(const std::string& path) {
  struct stat info;
  // An unmapped drive gives an empty local path, which StatPath rejects, so the answer is false.
  return StatPath(LocalPath(path), info) && S_ISREG(info.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat info;
  return StatPath(LocalPath(path), info) && S_ISDIR(info.st_mode);
}
