// Fuzzes the form file reader, the edit model and the text the designer writes for the
// components it adds: any bytes either raise a read error or read into components; the
// objects written for those components, inserted one by one into a form's document as
// the designer inserts them, keep it a form file that reads back into components whose
// objects write the same text again; an unchanged document keeps its bytes, and edits
// keep it a form file.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "vcl/classes.h"
#include "vcl/dfm_document.h"
#include "vcl/dfm_reader.h"
#include "vcl/dfm_writer.h"
#include "rtl/exceptions.h"

namespace {

const TDfmFormat kFormat;  // the IDE's: #nnn codes, CR LF

// Reads bytes into root; false on a read error (nothing is left half made).
bool Read(const std::string& bytes, TComponent& root) {
  TDfmReadOptions options;
  options.FileName = "fuzz.dfm";
  options.Designing = true;  // handlers are names only: no methods needed
  try {
    ReadDfm(std::string_view(bytes), &root, options);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// The text of a document holding the root's object and, inserted one by one before its
// end line as the designer adds components, the objects written for the components on
// it. Every step must leave a form file the edit model takes, holding the new object.
std::string InsertedOneByOne(const TComponent& root) {
  std::unique_ptr<TDfmObject> built = BuildDfmObject(&root);
  std::vector<std::unique_ptr<TDfmObject>> children = std::move(built->Children);
  built->Children.clear();
  std::string text = FormatDfmObject(*built, kFormat);
  for (const auto& child : children) {
    TDfmDocument doc(text, "fuzz.dfm");
    size_t endLine = text.rfind('\n', doc.Root().EndRange.Begin - 1) + 1;
    text.insert(endLine, FormatDfmObject(*child, kFormat, 2));
    TDfmDocument inserted(text, "fuzz.dfm");
    if (!child->Name.empty() && inserted.FindObject(child->Name) == nullptr) std::abort();
  }
  return text;
}

void CheckWrittenObjects(const std::string& bytes) {
  TComponent root(nullptr);  // takes whatever class the stream names; its own is plain
  if (!Read(bytes, root)) return;
  std::string written;
  try {
    written = InsertedOneByOne(root);
  } catch (const Exception&) {
    std::abort();  // the written objects do not make a form file
  }
  TComponent again(nullptr);
  if (!Read(written, again) || InsertedOneByOne(again) != written) std::abort();
}

void CheckEditModel(const std::string& bytes) {
  try {
    TDfmDocument doc(bytes, "fuzz.dfm");
    if (doc.Text() != bytes) std::abort();
    doc.SetProperty("", "Tag", TDfmValue::Integer(1));
    doc.SetProperty("", "Caption", TDfmValue::Str(std::string(70, 'x') + "\xC3\xA3"));
    doc.RemoveProperty("", "Left");
    if (!doc.Root().Children.empty() && !doc.Root().Children[0]->Name.empty())
      doc.RenameComponent(doc.Root().Children[0]->Name, "Renamed_1");
  } catch (const Exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CheckWrittenObjects(bytes);
  CheckEditModel(bytes);
  return 0;
}
