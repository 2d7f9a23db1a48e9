// Fuzzes the class catalogue reader: any text either reads into classes or raises the
// reader's error naming its source and line; what reads names every class and property
// it holds, and a class found by name is the one listed.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/ide/class_catalogue.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"

namespace zorv {
// The catalogues are compiled into the host; the fuzz target reads only its input.
extern const char* const kStandardCatalogueText;
const char* const kStandardCatalogueText = "";
extern const char* const kLclCatalogueText;
const char* const kLclCatalogueText = "";
}  // namespace zorv

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  zorv::TClassCatalogue catalogue;
  try {
    catalogue.LoadText(text, "fuzz.txt");
  } catch (const EReadError& e) {
    if (e.Message().find("fuzz.txt") == std::string::npos) std::abort();  // an error names its source
    return 0;
  }
  for (const zorv::TCatalogueClassDef& def : catalogue.Classes()) {
    if (def.Name.empty()) std::abort();
    const zorv::TCatalogueClassDef* found = catalogue.Find(def.Name);
    if (found == nullptr || !SameText(found->Name, def.Name)) std::abort();
    for (const zorv::TCataloguePropDef& prop : def.Properties)
      if (prop.Name.empty()) std::abort();
  }
  return 0;
}
