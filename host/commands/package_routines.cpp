/*
 * Finds the default package, either among the loaded ones to look up a routine in it or among the
 * known ones to get the folder of its tables.
 */
#include "host/commands/package_routines.h"

#include <dlfcn.h>

#include <filesystem>

#include "rtl/paths.h"
#include "rtl/text.h"

namespace zorv {

void* FindPackageRoutine(const TPackageLoader& loader, const char* name) {
  for (const TPackageLoader::Package* package : loader.Packages())
    if (std::filesystem::path(package->Path).filename() == kDefaultPackageFile) return dlsym(package->Handle, name);
  return nullptr;
}

std::string PackageTablesFolder(const std::string& given, std::string& failure) {
  // A folder that was given but is missing is an error; the known packages are not tried instead.
  if (!given.empty()) {
    if (DirectoryExists(given)) return given;
    failure = given + ": no such folder";
    return "";
  }
  // Has to run before ReadKnownPackages, which would otherwise find no registry on a first start.
  EnsureDefaultRegistry(HostDirectory());
  std::string package;
  // No break: the last match must win.
  for (const TKnownPackage& known : ReadKnownPackages())
    if (SameText(ExtractFileName(known.Path), kDefaultPackageFile)) package = known.Path;
  if (package.empty()) {
    failure = std::string(kDefaultPackageFile) + " is not among the known packages; name the tables' folder with --tables DIR";
    return "";
  }
  return LocalPath(ExtractFileDir(package));
}

std::string PackageRoutinesMissing(const std::string& what) {
  return std::string(kDefaultPackageFile) + " is not among the IDE's known packages (or does not " + what + ")";
}

}  // namespace zorv
