/*
 * Holds an exclusive lock on the folder of a registry file while the object lives; an unmapped
 * path takes no lock.
 */
#include "rtl/internal/registry_lock.h"

#include <filesystem>

#include "rtl/paths.h"

namespace regfile {

FolderLock::FolderLock(const std::string& fileName) {
  std::string local = LocalPath(fileName);
  if (local.empty()) return;
  std::string folder = std::filesystem::path(local).parent_path().string();
  fLock = std::make_unique<TFolderLock>(folder.empty() ? "." : folder, TLockMode::Exclusive);
}

FolderLock::~FolderLock() = default;

}  // namespace regfile
