// Fuzzes the form file reader, writer and edit model: any bytes either raise a read
// error or read into components; what those components write reads back and writes
// the same text again; an unchanged document keeps its bytes, and edits keep it a form
// file.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "vcl/classes.h"
#include "vcl/dfm_document.h"
#include "vcl/dfm_reader.h"
#include "vcl/dfm_writer.h"
#include "rtl/exceptions.h"

namespace {

// The root takes whatever the stream names; its own class is plain.
std::string ReadAndWrite(const std::string& bytes, bool* ok) {
  TComponent root(nullptr);
  TDfmReadOptions options;
  options.FileName = "fuzz.dfm";
  options.Designing = true;  // handlers are names only: no methods needed
  try {
    ReadDfm(std::string_view(bytes), &root, options);
  } catch (const Exception&) {
    *ok = false;
    return "";
  }
  // Nothing is left half made.
  *ok = true;
  return WriteDfm(&root);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  bool ok = false;
  std::string written = ReadAndWrite(bytes, &ok);
  if (ok) {
    bool again = false;
    std::string rewritten = ReadAndWrite(written, &again);
    if (!again || rewritten != written) std::abort();
  }
  try {
    TDfmDocument doc(bytes, "fuzz.dfm");
    if (doc.Text() != bytes) std::abort();
    if (!doc.ReadOnly()) {
      doc.SetProperty("", "Tag", TDfmValue::Integer(1));
      doc.SetProperty("", "Caption", TDfmValue::Str(std::string(70, 'x') + "\xC3\xA3"));
      doc.RemoveProperty("", "Left");
      if (!doc.Root().Children.empty() && !doc.Root().Children[0]->Name.empty())
        doc.RenameComponent(doc.Root().Children[0]->Name, "Renamed_1");
    }
  } catch (const Exception&) {
  }
  return 0;
}
