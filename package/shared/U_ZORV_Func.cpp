#include "package/shared/U_ZORV_Func.h"

#include <memory>

#include "db/client_dataset.h"
#include "package/shared/package_units.h"
#include "rtl/paths.h"
#include "vcl/dialogs.h"
#include "rtl/registry.h"
#include "rtl/strings.h"
#include "rtl/text.h"

std::string v_Diretorio_Package;

// ---- Package directory ------------------------------------------------------------

TStringList* FN_Chaves_Registry(uint32_t RootKey, const std::string& KeyPath) {
  std::unique_ptr<TStringList> names(new TStringList());
  std::unique_ptr<TRegistry> registry(new TRegistry());
  registry->SetRootKey(RootKey);
  if (registry->OpenKey(KeyPath, true)) registry->GetValueNames(names.get());
  return names.release();
}

// A plain suffix test: no separator is needed before the tail, so a registered
// ...\OLDZORVIDEx_1.bpl matches as well. The scan goes to the end; the last match wins.
std::string FN_Diretorio_Package(const std::string& PackageName) {
  std::unique_ptr<TStringList> names(
      FN_Chaves_Registry(HKEY_CURRENT_USER, "\\Software\\Borland\\Delphi\\6.0\\Known Packages"));
  const size_t length = Utf8Length(PackageName);
  const std::string wanted = UpperCase(PackageName);
  std::string result;
  for (int i = 0; i < names->Count(); ++i) {
    const std::string name = names->Strings(i);
    const size_t nameLength = Utf8Length(name);
    const std::string tail = nameLength <= length ? name : Utf8Copy(name, nameLength - length, length);
    if (UpperCase(tail) == wanted) result = name;
  }
  return result;
}

// ---- Opening and searching tables -------------------------------------------------

void PR_Abre_DataSet(TClientDataSet* Table, const std::string& FileName) {
  if (!FileExists(v_Diretorio_Package + PathDelim + FileName)) return;
  std::string failure;
  try {
    if (Table == nullptr) throw EInvalidOperation("No table to open");
    Table->SetActive(false);
    Table->SetFileName(v_Diretorio_Package + PathDelim + FileName);
    Table->SetActive(true);
    return;
  } catch (const Exception& e) {
    failure = e.Message();
  } catch (const ESessionError&) {
    throw;  // the driving session's own failure, not the table's
  } catch (const std::exception& e) {
    failure = e.what();
  }
  ShowMessage(failure + "\r\nDirectory: " + v_Diretorio_Package + "\r\nFile: " + FileName);
}

bool FN_Locate(TClientDataSet* Table, const std::string& FieldName, const std::string& Value, bool Exact) {
  bool found = false;
  const std::string wanted = UpperCase(Value);
  Table->DisableControls();
  TBookmark first;
  try {
    Table->First();
    first = Table->GetBookmark();
    while (!found && !Table->Eof()) {
      const std::string text = UpperCase(Table->FieldByName(FieldName)->Text());
      found = Exact ? text == wanted : !wanted.empty() && text.find(wanted) != std::string::npos;
      if (!found) Table->Next();
    }
  } catch (...) {
    // The failure goes on to the caller, but the controls are not left frozen.
    Table->EnableControls();
    throw;
  }
  Table->EnableControls();
  if (!found) Table->GotoBookmark(first);
  Table->FreeBookmark(first);
  return found;
}

namespace {

void EndStep() { v_Diretorio_Package.clear(); }

[[maybe_unused]] const bool joined = JoinPackageUnit("U_ZORV_Func", nullptr, &EndStep);

}  // namespace
