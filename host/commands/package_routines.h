// The plug-in's routines that the batch commands call, found by name in the loaded
// package as the IDE finds a package's entry points: the commands include the package's
// export headers only, never its units.
#pragma once

#include <string>

#include "host/ide/package_loader.h"

namespace zorv {

// The routine of that name exported by the loaded ZORVIDEx_1.bpl; null when the package
// is not loaded or does not export it.
void* FindPackageRoutine(const TPackageLoader& loader, const char* name);

// The same, typed: false when it is missing.
template <class Routine>
bool FindPackageRoutine(const TPackageLoader& loader, const char* name, Routine*& routine) {
  routine = reinterpret_cast<Routine*>(FindPackageRoutine(loader, name));
  return routine != nullptr;
}

// The folder of the package's tables: the one given, else the folder of the known
// ZORVIDEx_1.bpl (the last one listed, as the package finds itself; the registry is first
// made with the package beside the host when there is none yet, as the IDE's start-up
// makes it). Empty, with the reason in failure, when the given folder is missing or no
// such package is known.
std::string PackageTablesFolder(const std::string& given, std::string& failure);

// The message of a command that needs routines the loaded package does not offer.
std::string PackageRoutinesMissing(const std::string& what);

}  // namespace zorv
