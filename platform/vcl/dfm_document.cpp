#include "vcl/dfm_document.h"

#include <algorithm>
#include <functional>
#include <strings.h>

#include "vcl/classes.h"
#include "vcl/dfm_binary.h"
#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/text.h"

namespace {

// Compares byte by byte, so in the C locale only ASCII letters are folded; letters beyond ASCII
// must match exactly.
bool SameText(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

bool IsEvent(const std::string& property) {
  // The last part of the name: Events start with "On" and a capital (OnClick).
  size_t dot = property.rfind('.');
  // "Font.OnChange" is judged by "OnChange" and counts as an event; "Online" does not, as its
  // third letter is small.
  std::string last = dot == std::string::npos ? property : property.substr(dot + 1);
  return last.size() > 2 && last[0] == 'O' && last[1] == 'n' && last[2] >= 'A' && last[2] <= 'Z';
}

// Text an identifier can hold: parts of letters, digits, '_' and the bytes of characters
// beyond ASCII, none starting with a digit, joined by dots.
bool IsDottedIdentifier(const std::string& text) {
  bool partStart = true;
  for (unsigned char c : text) {
    if (c == '.') {
      if (partStart) return false;
      partStart = true;
      continue;
    }
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
    if (!letter && !(c >= '0' && c <= '9' && !partStart)) return false;
    partStart = false;
  }
  // True here means empty text or a trailing dot, and both are refused.
  return !partStart;
}

// Names and identifier values are written as they are: other text in them would end the
// line and add properties or objects of its own.
void CheckIdentifiers(const std::string& property, const TDfmValue& value) {
  if (!IsDottedIdentifier(property))
    throw EWriteError("'" + property + "' cannot be written as a property name");
  // Walks sets and lists through Elements. Collection items go back through CheckIdentifiers, so
  // the property names inside them are checked as well.
  std::function<void(const TDfmValue&)> check = [&](const TDfmValue& v) {
    if (v.Kind == TDfmValueKind::Identifier && !IsDottedIdentifier(v.Text))
      throw EWriteError("'" + v.Text + "' cannot be written as an identifier");
    for (const TDfmValue& e : v.Elements) check(e);
    for (const TDfmItem& item : v.Items)
      for (const TDfmProperty& p : item.Properties) CheckIdentifiers(p.Name, p.Value);
  };
  check(value);
}

// Whether two values read or made write the same value (not necessarily the same bytes).
bool SameValue(const TDfmValue& a, const TDfmValue& b) {
  if (a.Kind != b.Kind) return false;
  switch (a.Kind) {
    case TDfmValueKind::Integer: return a.Int == b.Int;
    case TDfmValueKind::Float: return a.Float == b.Float && a.FloatSuffix == b.FloatSuffix;
    case TDfmValueKind::Identifier:
    case TDfmValueKind::String:
    case TDfmValueKind::Binary: return a.Text == b.Text;
    case TDfmValueKind::Set:
    case TDfmValueKind::List:
      return a.Elements.size() == b.Elements.size() &&
             std::equal(a.Elements.begin(), a.Elements.end(), b.Elements.begin(), SameValue);
    case TDfmValueKind::Collection: return false;  // compared item by item
  }
  return false;
}

TDfmSyntax Parse(const std::string& bytes, const std::string& fileName) {
  if (IsBinaryDfm(bytes)) return ParseBinaryDfm(bytes, fileName);
  return ParseDfm(bytes, fileName);
}

// Every identifier value of a property (and its lists and collection items), with the
// property's name.
void ForEachValue(TDfmValue& value, const std::string& property,
                  const std::function<void(TDfmValue&, const std::string&)>& f) {
  // f is given values of any kind, so callers test Kind themselves.
  f(value, property);
  // Set elements are identifiers too, but are passed over, so a rename cannot touch one that
  // happens to be spelled like a component. List elements keep the list's property name, while
  // values in collection items come with their own.
  for (TDfmValue& e : value.Elements)
    if (value.Kind == TDfmValueKind::List) ForEachValue(e, property, f);
  for (TDfmItem& item : value.Items)
    for (TDfmProperty& p : item.Properties) ForEachValue(p.Value, p.Name, f);
}

// Visits the whole tree, frame contents included. f must not call Apply, which would replace the
// tree during the walk; callers collect edits and apply them afterwards.
void ForEachProperty(TDfmObject& obj, const std::function<void(TDfmValue&, const std::string&)>& f) {
  for (TDfmProperty& p : obj.Properties) ForEachValue(p.Value, p.Name, f);
  for (auto& child : obj.Children) ForEachProperty(*child, f);
}

}  // namespace

TDfmDocument::TDfmDocument(std::string bytes, std::string fileName)
    : fFileName(std::move(fileName)), fText(std::move(bytes)) {
  fSyntax = Parse(fText, fFileName);
  switch (fSyntax.Encoding) {
    case TDfmEncoding::Ansi: fFormat.Style = TDfmTextStyle::Ansi; break;
    case TDfmEncoding::Utf8:
    case TDfmEncoding::Utf8Bom: fFormat.Style = TDfmTextStyle::Utf8; break;
    case TDfmEncoding::Ascii: fFormat.Style = TDfmTextStyle::Codes; break;
  }
  fFormat.CodePage = fSyntax.CodePage;
  size_t lf = fText.find('\n');
  // The first line feed decides for the whole file: without a CR before it new lines get LF,
  // otherwise CR LF. Text with no line feed also gets CR LF.
  fFormat.LineBreak = lf != std::string::npos && (lf == 0 || fText[lf - 1] != '\r') ? "\n" : "\r\n";
}

TDfmDocument TDfmDocument::LoadFromFile(const std::string& path) { return TDfmDocument(ReadFileBytes(path), path); }

void TDfmDocument::SetFrameInstances(const std::vector<std::string>& names) {
  fFrames.clear();
  for (const std::string& name : names) fFrames.insert(UpperCase(name));
}

TDfmObject* TDfmDocument::Find(const std::string& name) const {
  TDfmObject* root = fSyntax.Root.get();
  if (name.empty() || SameText(name, root->Name)) return root;
  // "Frame1.Button1": look inside the first part's object.
  TDfmObject* scope = root;
  std::string scopeName;  // the component path of scope ("" for the root)
  std::string rest = name;
  for (;;) {
    size_t dot = rest.find('.');
    std::string part = rest.substr(0, dot);
    std::function<TDfmObject*(TDfmObject&)> search = [&](TDfmObject& obj) -> TDfmObject* {
      for (auto& child : obj.Children) {
        if (SameText(child->Name, part)) return child.get();
        // Components of a frame instance are found through the frame's name only.
        if (child->Kind == TDfmObjectKind::Inline) continue;
        if (!fFrames.empty() &&
            fFrames.count(UpperCase(scopeName.empty() ? child->Name : scopeName + "." + child->Name)))
          continue;
        if (TDfmObject* found = search(*child)) return found;
      }
      return nullptr;
    };
    scope = search(*scope);
    if (scope == nullptr || dot == std::string::npos) return scope;
    scopeName = scopeName.empty() ? part : scopeName + "." + part;
    rest = rest.substr(dot + 1);
  }
}

const TDfmObject* TDfmDocument::FindObject(const std::string& name) const { return Find(name); }

TDfmObject& TDfmDocument::Require(const std::string& name) const {
  TDfmObject* obj = Find(name);
  if (obj == nullptr)
    throw EComponentError("Component " + name + " not found in " + (fFileName.empty() ? "the form" : fFileName));
  return *obj;
}

std::string TDfmDocument::ValueBytes(const TDfmValue& value, int indent, const TDfmValue* like) const {
  if (Binary()) return WriteBinaryDfmValue(value, fSyntax, like);
  return FormatDfmValue(value, indent, fFormat);
}

std::string TDfmDocument::NameBytes(const std::string& name) const {
  return Binary() ? WriteBinaryDfmName(name) : FormatDfmName(name, fFormat);
}

TDfmRange TDfmDocument::ObjectSpan(const TDfmObject& object) const {
  if (Binary()) return object.Range;
  // Whole lines: from the start of the object's first line to the end of its last.
  size_t end = fText.find('\n', object.Range.End);
  return {LineStart(object.Range.Begin), end == std::string::npos ? fText.size() : end + 1};
}

size_t TDfmDocument::LineStart(size_t pos) const {
  // Searching from pos - 1 ignores a line feed at pos itself, and position 0 is handled apart
  // because the subtraction would wrap. In "a\nbc", position 3 finds the feed at 1 and gives 2.
  size_t nl = pos == 0 ? std::string::npos : fText.rfind('\n', pos - 1);
  return nl == std::string::npos ? 0 : nl + 1;
}

void TDfmDocument::Apply(std::vector<TEdit> edits) {
  std::erase_if(edits, [&](const TEdit& e) { return fText.compare(e.Range.Begin, e.Range.Length(), e.Text) == 0; });
  if (edits.empty()) return;
  std::sort(edits.begin(), edits.end(), [](const TEdit& a, const TEdit& b) { return a.Range.Begin > b.Range.Begin; });
  std::string text = fText;
  for (const TEdit& e : edits) text.replace(e.Range.Begin, e.Range.Length(), e.Text);
  if (Binary())
    AdjustBinaryDfmResourceSize(text, static_cast<long long>(text.size()) - static_cast<long long>(fText.size()));
  // The edited text must still be a form file in the same encoding (a binary one still
  // binary); otherwise the edit is refused and the document stays as it was.
  TDfmSyntax syntax = Parse(text, fFileName);
  // A binary form whose code page is only guessed must not be guessed otherwise now: its
  // 8-bit text would read as other characters.
  if (Binary() && fSyntax.CodePageGuessed && syntax.CodePageGuessed && syntax.CodePage != fSyntax.CodePage)
    throw EWriteError("The edit would change the code page " +
                      (fFileName.empty() ? std::string("the form") : fFileName) + " is read in");
  fText = std::move(text);
  fSyntax = std::move(syntax);
  fModified = true;
}

void TDfmDocument::SetProperty(const std::string& object, const std::string& property, const TDfmValue& value) {
  CheckIdentifiers(property, value);
  TDfmObject& obj = Require(object);
  for (const TDfmProperty& p : obj.Properties) {
    if (!SameText(p.Name, property)) continue;
    // A collection of the same items keeps its bytes but for the values that differ (a
    // reference renamed in one item changes that value only).
    std::vector<TEdit> edits;
    if (ItemEdits(p.Value, value, edits)) {
      Apply(std::move(edits));
      return;
    }
    Apply({ValueEdit(p, value)});
    return;
  }
  size_t at = obj.Properties.empty() ? obj.HeaderRange.End : obj.Properties.back().Value.Range.End;
  if (Binary()) {
    Apply({{{at, at}, WriteBinaryDfmProperty(property, value, fSyntax)}});
    return;
  }
  int indent = Column(obj.KeywordRange.Begin) + 2;
  std::string line = fFormat.LineBreak + std::string(static_cast<size_t>(indent), ' ') +
                     FormatDfmName(property, fFormat) + " = " + FormatDfmValue(value, indent, fFormat);
  Apply({{{at, at}, line}});
}

TDfmDocument::TEdit TDfmDocument::ValueEdit(const TDfmProperty& p, const TDfmValue& value) const {
  if (Binary()) return {p.Value.Range, ValueBytes(value, 0, &p.Value)};
  int indent = Column(p.NameRange.Begin);
  // From the end of the name: a long value starts on its own line after " = ".
  return {{p.NameRange.End, p.Value.Range.End}, " = " + FormatDfmValue(value, indent, fFormat)};
}

bool TDfmDocument::ItemEdits(const TDfmValue& was, const TDfmValue& value, std::vector<TEdit>& edits) const {
  if (was.Kind != TDfmValueKind::Collection || value.Kind != TDfmValueKind::Collection) return false;
  if (was.Items.size() != value.Items.size()) return false;
  std::vector<TEdit> found;
  for (size_t i = 0; i < was.Items.size(); ++i) {
    const TDfmItem& a = was.Items[i];
    const TDfmItem& b = value.Items[i];
    if (a.Order != b.Order || a.Properties.size() != b.Properties.size()) return false;
    for (size_t j = 0; j < a.Properties.size(); ++j) {
      const TDfmProperty& pa = a.Properties[j];
      const TDfmProperty& pb = b.Properties[j];
      if (!SameText(pa.Name, pb.Name)) return false;
      if (ItemEdits(pa.Value, pb.Value, found) || SameValue(pa.Value, pb.Value)) continue;
      found.push_back(ValueEdit(pa, pb.Value));
    }
  }
  edits.insert(edits.end(), found.begin(), found.end());
  return true;
}

bool TDfmDocument::RemoveProperty(const std::string& object, const std::string& property) {
  TDfmObject& obj = Require(object);
  for (const TDfmProperty& p : obj.Properties) {
    if (!SameText(p.Name, property)) continue;
    size_t begin = p.NameRange.Begin, end = p.Value.Range.End;
    if (Binary()) {
      Apply({{{begin, end}, ""}});
      return true;
    }
    size_t lineStart = LineStart(begin);
    bool blanksBefore = std::all_of(fText.begin() + lineStart, fText.begin() + begin, [](char c) { return c == ' ' || c == '\t'; });
    size_t after = end;
    while (after < fText.size() && (fText[after] == ' ' || fText[after] == '\t')) ++after;
    if (blanksBefore && after < fText.size() && (fText[after] == '\r' || fText[after] == '\n')) {
      // The whole line with its line break.
      if (fText[after] == '\r' && after + 1 < fText.size() && fText[after + 1] == '\n') ++after;
      Apply({{{lineStart, after + 1}, ""}});
    } else {
      Apply({{{begin, after}, ""}});
    }
    return true;
  }
  return false;
}

void TDfmDocument::RenameObject(const std::string& oldName, const std::string& newName) {
  TDfmObject& obj = Require(oldName);
  // The root of an inherited form is the descendant's own; its inherited components are not.
  if (obj.Kind == TDfmObjectKind::Inherited && &obj != fSyntax.Root.get())
    throw EComponentError("Cannot rename " + obj.Name + ": it was introduced in an ancestor form");
  if (!IsValidComponentName(newName)) throw EComponentError("'" + newName + "' is not a valid component name");
  // Unique among the form's components (a frame's components are the frame's).
  std::function<bool(const TDfmObject&)> taken = [&](const TDfmObject& o) {
    for (const auto& child : o.Children) {
      if (child.get() != &obj && SameText(child->Name, newName)) return true;
      if (child->Kind != TDfmObjectKind::Inline && taken(*child)) return true;
    }
    return false;
  };
  const TDfmObject& root = *fSyntax.Root;
  if (taken(root) || (&obj != &root && SameText(root.Name, newName)))
    throw EComponentError("A component named " + newName + " already exists");
  std::string name = NameBytes(newName);
  if (obj.NameRange.Length() == 0 && !Binary()) name += ": ";
  Apply({{obj.NameRange, name}});
}

int TDfmDocument::RenameReferences(const std::string& oldReference, const std::string& newReference) {
  std::vector<TEdit> edits;
  ForEachProperty(*fSyntax.Root, [&](TDfmValue& v, const std::string& property) {
    if (v.Kind == TDfmValueKind::Identifier && !IsEvent(property) && SameText(v.Text, oldReference))
      edits.push_back({v.Range, Binary() ? ValueBytes(TDfmValue::Ident(newReference), 0, &v)
                                         : FormatDfmName(newReference, fFormat)});
  });
  int count = static_cast<int>(edits.size());
  Apply(std::move(edits));
  return count;
}

int TDfmDocument::RenameHandler(const std::string& oldName, const std::string& newName) {
  if (!IsValidComponentName(newName)) throw EComponentError("'" + newName + "' is not a valid method name");
  std::vector<TEdit> edits;
  ForEachProperty(*fSyntax.Root, [&](TDfmValue& v, const std::string& property) {
    if (v.Kind == TDfmValueKind::Identifier && IsEvent(property) && SameText(v.Text, oldName))
      edits.push_back(
          {v.Range, Binary() ? ValueBytes(TDfmValue::Ident(newName), 0, &v) : FormatDfmName(newName, fFormat)});
  });
  int count = static_cast<int>(edits.size());
  Apply(std::move(edits));
  return count;
}

TDfmRenameResult TDfmDocument::RenameComponent(const std::string& oldName, const std::string& newName) {
  const TDfmObject& obj = Require(oldName);
  std::string current = obj.Name;
  // Handlers named after the component and the event (Button1 + OnClick = Button1Click).
  std::vector<std::pair<std::string, std::string>> handlers;
  for (const TDfmProperty& p : obj.Properties) {
    if (!IsEvent(p.Name) || p.Value.Kind != TDfmValueKind::Identifier) continue;
    size_t dot = p.Name.rfind('.');
    std::string defaultName = current + p.Name.substr(dot == std::string::npos ? 2 : dot + 3);
    if (SameText(p.Value.Text, defaultName) &&
        std::none_of(handlers.begin(), handlers.end(), [&](const auto& h) { return SameText(h.first, p.Value.Text); }))
      handlers.emplace_back(p.Value.Text, newName + defaultName.substr(current.size()));
  }
  // Refusals first, before anything changes.
  std::string saved = fText;
  bool wasModified = fModified;
  RenameObject(oldName, newName);
  TDfmRenameResult result;
  try {
    result.References = RenameReferences(current, newName);
    for (const auto& [from, to] : handlers) RenameHandler(from, to);
  } catch (...) {
    fText = saved;
    fSyntax = Parse(fText, fFileName);
    fModified = wasModified;
    throw;
  }
  result.Handlers = std::move(handlers);
  return result;
}

void TDfmDocument::Save() { SaveAs(fFileName); }

void TDfmDocument::SaveAs(const std::string& path) {
  WriteFileAtomically(path, fText);
  fFileName = path;
  fModified = false;
}
