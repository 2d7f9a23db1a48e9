#include "rtl/internal/registry_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "rtl/paths.h"

namespace regfile {

FolderLock::FolderLock(const std::string& fileName) {
  std::string local = LocalPath(fileName);
  if (local.empty()) return;
  std::string folder = std::filesystem::path(local).parent_path().string();
  fFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fFd < 0) return;
  while (::flock(fFd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

FolderLock::~FolderLock() {
  if (fFd >= 0) ::close(fFd);
}

}  // namespace regfile
