// Fuzzes the PO catalogue reader: any text either reads or raises the reader's error
// naming the file and a line; what reads holds UTF-8 texts only, and written back it
// reads as the same entries (the writer never writes what its own reader refuses).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/ide/po_file.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"

namespace {

bool SameEntries(const zorv::TPoCatalogue& a, const zorv::TPoCatalogue& b) {
  if (a.Header != b.Header || a.Entries.size() != b.Entries.size()) return false;
  for (size_t i = 0; i < a.Entries.size(); ++i) {
    const zorv::TPoEntry& x = a.Entries[i];
    const zorv::TPoEntry& y = b.Entries[i];
    if (x.HasContext != y.HasContext || x.Context != y.Context || x.Id != y.Id || x.Str != y.Str ||
        x.Fuzzy != y.Fuzzy || x.Comments != y.Comments || x.ExtractedComments != y.ExtractedComments)
      return false;
  }
  return true;
}

bool Utf8Texts(const zorv::TPoCatalogue& po) {
  if (!IsValidUtf8(po.Header)) return false;
  for (const zorv::TPoEntry& e : po.Entries)
    if (!IsValidUtf8(e.Context) || !IsValidUtf8(e.Id) || !IsValidUtf8(e.Str)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  zorv::TPoCatalogue po;
  try {
    po = zorv::ParsePo(text, "fuzz.po");
  } catch (const EConvertError& e) {
    if (e.Message().compare(0, 8, "fuzz.po:") != 0) std::abort();  // an error names the file and line
    return 0;
  }
  if (!Utf8Texts(po)) std::abort();
  const std::string written = zorv::WritePo(po);
  zorv::TPoCatalogue back;
  try {
    back = zorv::ParsePo(written, "written.po");
  } catch (const EConvertError&) {
    std::abort();  // the writer wrote what the reader refuses
  }
  if (!SameEntries(po, back)) std::abort();
  return 0;
}
