#include "U_ZORV_Func.h"

#include <memory>

#include "package_units.h"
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

namespace {

void EndStep() { v_Diretorio_Package.clear(); }

[[maybe_unused]] const bool joined = JoinPackageUnit("U_ZORV_Func", nullptr, &EndStep);

}  // namespace
