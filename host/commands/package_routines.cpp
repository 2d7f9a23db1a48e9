#include "host/commands/package_routines.h"

#include <dlfcn.h>

#include <filesystem>

namespace zorv {

void* FindPackageRoutine(const PackageLoader& loader, const char* name) {
  for (const PackageLoader::Package* package : loader.Packages())
    if (std::filesystem::path(package->Path).filename() == kDefaultPackageFile) return dlsym(package->Handle, name);
  return nullptr;
}

std::string PackageRoutinesMissing(const std::string& what) {
  return std::string(kDefaultPackageFile) + " is not among the IDE's known packages (or does not " + what + ")";
}

}  // namespace zorv
