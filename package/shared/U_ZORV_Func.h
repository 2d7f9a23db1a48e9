// Shared routines of the package.
//
// The package directory: the package's tables lie in the folder the IDE loads
// ZORVIDEx_1.bpl from, found among the IDE's known packages in the registry.
#pragma once

#include <cstdint>
#include <string>

class TStringList;

// ---- Package directory ------------------------------------------------------------

// The folder of the installed package file, without a trailing separator (a drive root
// keeps it); empty when the package is not among the IDE's known packages. Set once
// when the package loads, emptied when it unloads.
extern std::string v_Diretorio_Package;

// The value names of a registry key, in the registry's order; a key that does not exist
// is created empty, and one that can be neither opened nor created has none. The caller
// owns (and frees) the list. A failure reading the registry goes on to the caller.
TStringList* FN_Chaves_Registry(uint32_t RootKey, const std::string& KeyPath);

// The registered full path of a package file among the IDE's known packages: the last
// value name whose tail is the file name, the letters a to z compared without regard to
// case; empty text when none is.
std::string FN_Diretorio_Package(const std::string& PackageName);
