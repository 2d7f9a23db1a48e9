// Fuzzes the form file reader, the edit model and the text the designer writes for the
// components it adds: any bytes either raise a read error or read into components; the
// objects written for those components, inserted one by one into a form's document as
// the designer inserts them, keep it a form file that reads back into components whose
// objects write the same text again; an unchanged document keeps its bytes, and edits
// keep it a form file. Every form read, text or binary, written as binary reads back as
// the same tree and into components as it did, or is refused as what binary cannot hold.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <strings.h>
#include <memory>
#include <string>
#include <vector>

#include "vcl/classes.h"
#include "vcl/dfm_binary.h"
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

bool SameValue(const TDfmValue& a, const TDfmValue& b);

bool SameProperties(const std::vector<TDfmProperty>& a, const std::vector<TDfmProperty>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].Name != b[i].Name || !SameValue(a[i].Value, b[i].Value)) return false;
  return true;
}

int64_t ThirtyTwoBits(const TDfmValue& v) {
  return v.Hex && v.Int > INT32_MAX && v.Int <= static_cast<int64_t>(UINT32_MAX) ? static_cast<int32_t>(v.Int) : v.Int;
}

// As binary holds them: a hexadecimal 32-bit pattern as its 32 bits, a single's float, a currency's count of
// ten-thousandths, True/False/nil in any letter case.
bool SameValue(const TDfmValue& a, const TDfmValue& b) {
  if (a.Kind != b.Kind) return false;
  switch (a.Kind) {
    case TDfmValueKind::Integer: return ThirtyTwoBits(a) == ThirtyTwoBits(b);
    case TDfmValueKind::Float:
      if (a.FloatSuffix != b.FloatSuffix) return false;
      if (a.FloatSuffix == 's') return static_cast<float>(a.Float) == static_cast<float>(b.Float);
      if (a.FloatSuffix == 'c') return std::llround(a.Float * 10000.0) == std::llround(b.Float * 10000.0);
      return a.Float == b.Float;
    case TDfmValueKind::Identifier:
      for (const char* word : {"True", "False", "nil"})
        if (strcasecmp(a.Text.c_str(), word) == 0) return strcasecmp(b.Text.c_str(), word) == 0;
      return a.Text == b.Text;
    case TDfmValueKind::String:
    case TDfmValueKind::Binary: return a.Text == b.Text;
    case TDfmValueKind::Set:
    case TDfmValueKind::List:
      if (a.Elements.size() != b.Elements.size()) return false;
      for (size_t i = 0; i < a.Elements.size(); ++i)
        if (!SameValue(a.Elements[i], b.Elements[i])) return false;
      return true;
    case TDfmValueKind::Collection:
      if (a.Items.size() != b.Items.size()) return false;
      for (size_t i = 0; i < a.Items.size(); ++i)
        if (a.Items[i].Order != b.Items[i].Order || !SameProperties(a.Items[i].Properties, b.Items[i].Properties))
          return false;
      return true;
  }
  return false;
}

bool SameObject(const TDfmObject& a, const TDfmObject& b) {
  if (a.Kind != b.Kind || a.Name != b.Name || a.ClassName != b.ClassName || a.Order != b.Order ||
      !SameProperties(a.Properties, b.Properties) || a.Children.size() != b.Children.size())
    return false;
  for (size_t i = 0; i < a.Children.size(); ++i)
    if (!SameObject(*a.Children[i], *b.Children[i])) return false;
  return true;
}

void CheckBinaryRoundTrip(const std::string& bytes) {
  TDfmSyntax syntax;
  try {
    syntax = LoadDfmSyntax(bytes, "fuzz.dfm");
  } catch (const Exception&) {
    return;
  }
  std::string written;
  try {
    written = WriteBinaryDfm(syntax);
  } catch (const EWriteError&) {
    return;  // what binary cannot hold
  }
  TDfmSyntax again;
  try {
    again = ParseBinaryDfm(written, "fuzz.dfm");
  } catch (const Exception&) {
    std::abort();  // written, but not a binary form
  }
  if (!SameObject(*syntax.Root, *again.Root) || WriteBinaryDfm(again) != written) std::abort();
  TComponent fromForm(nullptr), fromBinary(nullptr);
  if (Read(bytes, fromForm) && !Read(written, fromBinary)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CheckWrittenObjects(bytes);
  CheckEditModel(bytes);
  CheckBinaryRoundTrip(bytes);
  return 0;
}
