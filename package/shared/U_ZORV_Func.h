// Shared routines of the package.
//
// The package directory: the package's tables lie in the folder the IDE loads
// ZORVIDEx_1.bpl from, found among the IDE's known packages in the registry.
#pragma once

#include <cstdint>
#include <string>

class TClientDataSet;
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

// ---- Opening and searching tables -------------------------------------------------

// Opens a table from its file in the package directory (the directory, the platform's
// path delimiter, the file name). No file there: returns at once and the table is left
// as it was. Otherwise the table is closed, given that path as its file name and
// opened; a failure of these steps is shown in one message box (the failure's text,
// then the directory and the file name on lines of their own) and goes no further.
void PR_Abre_DataSet(TClientDataSet* Table, const std::string& FileName);

// Moves the table to the first record (in table order, under its filter) whose field's
// edit text matches Value: the whole text when Exact, a part of it otherwise, the letters
// a to z compared without regard to case. Bound controls are frozen for the scan, and
// every move fires the table's after-scroll event. Nothing found: the table goes back to
// its first record and the result is false. A field the table does not have, or a
// closed table, raises the table store's error.
bool FN_Locate(TClientDataSet* Table, const std::string& FieldName, const std::string& Value, bool Exact);
