/*
 * Works out which property texts kept on a form's components name a component about to be renamed,
 * and how each text reads afterwards; the texts themselves are not changed here.
 * FindKeptReferences walks the holders of each component, drops texts without the old name, parses
 * the rest and has TTextScan resolve their identifiers to components. Values that could as well be
 * enumeration values go to Ambiguous, which a caller has to look at before applying Renames. What
 * the known classes declare comes from one static table shared by these calls.
 */
#include "host/ide/kept_references.h"

#include <algorithm>
#include <map>

#include "host/ide/pascal_source.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"
#include "vcl/collection.h"
#include "vcl/dfm_parser.h"
#include "vcl/dfm_reader.h"

namespace zorv {

namespace {

// Tests the part after the last dot, so Font.OnChange counts as OnChange. The capital after "On"
// keeps a name such as Online out.
bool IsEventName(const std::string& property) {
  size_t dot = property.rfind('.');
  std::string last = dot == std::string::npos ? property : property.substr(dot + 1);
  return last.size() > 2 && last[0] == 'O' && last[1] == 'n' && last[2] >= 'A' && last[2] <= 'Z';
}

// Bytes from 0x80 up count as letters, so a UTF-8 name stays in one piece; the cast is needed
// because char may be signed.
bool IdentChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}


// Each object that keeps texts for a component: the component, its owned sub-objects
// (Font, AnchorSideLeft), and the items of its collections and of theirs.
void ForEachHolder(TObject* object, int depth, const std::function<void(TObject*)>& visit) {
  visit(object);
  // The component is at depth 0, its sub-objects and items at 1, theirs at 2. A holder at depth 2
  // is visited but not opened, which also ends the walk when objects lead back to each other.
  if (depth >= 2) return;
  for (const TPropInfo* p : object->ClassType()->AllProperties()) {
    // An object property that is not owned is a reference: following it would visit texts that
    // belong to another component.
    if (!p->GetObject || (p->Kind != TPropKind::Collection && !(p->Kind == TPropKind::Object && p->OwnedObject)))
      continue;
    TObject* sub = nullptr;
    try {
      sub = p->GetObject(object);
    } catch (const Exception&) {
      // A getter that fails costs only its own property; the walk goes on with the next.
      continue;
    }
    if (!sub || dynamic_cast<TComponent*>(sub)) continue;
    if (auto* items = dynamic_cast<TCollection*>(sub)) {
      for (int i = 0; i < items->Count(); ++i) ForEachHolder(items->Items(i), depth + 1, visit);
      continue;
    }
    ForEachHolder(sub, depth + 1, visit);
  }
}

// What the known classes say of identifiers and property names, found again when classes
// were added.
struct TKnownNames {
  // The number of registered classes when the table was filled; 0 stands for not filled yet.
  size_t Classes = 0;
  std::set<std::string> EnumIdents;  // upper case
  std::vector<const TIntIdentMap*> IntIdents;
  std::map<std::string, std::pair<bool, bool>> Properties;  // upper case → (some reference, some other)
};

// Returns the same static object each time, but a call that finds another class count replaces its
// contents, so keep no iterators into it across calls.
const TKnownNames& KnownNames() {
  static TKnownNames known;
  std::vector<TClass> classes = RegisteredClasses();
  if (known.Classes == classes.size() && known.Classes) return known;
  known = TKnownNames();
  known.Classes = classes.size();
  for (TClass cls : classes)
    for (const TPropInfo& p : cls->OwnProperties()) {
      if (p.Kind == TPropKind::Enumeration || p.Kind == TPropKind::Set)
        for (const std::string& name : p.EnumNames) known.EnumIdents.insert(UpperCase(name));
      // Several properties may share one map; it is listed once so that a lookup does not ask it
      // again.
      if (p.IntIdents &&
          std::find(known.IntIdents.begin(), known.IntIdents.end(), p.IntIdents) == known.IntIdents.end())
        known.IntIdents.push_back(p.IntIdents);
      // A new entry starts with both flags false, and flags are only ever set, so a name declared
      // as a reference by one class and as a value by another ends with both.
      auto& [reference, other] = known.Properties[UpperCase(p.Name)];
      (p.Kind == TPropKind::Object && !p.OwnedObject ? reference : other) = true;
    }
  return known;
}

// Finds the kept references in one text (the value of property on a holder whose plain
// names are looked up in scope, then in root).
class TTextScan {
public:
  // Keeps references to targets, newName and findGlobal, so these have to outlive the scan.
  TTextScan(const TComponent* root, const TComponent* scope, const std::set<const TComponent*>& targets,
            const std::string& newName, const TFindGlobalComponent& findGlobal)
      : fRoot(root), fScope(scope), fTargets(targets), fNewName(newName), fFindGlobal(findGlobal) {}

  // declared: a class declares the property a reference.
  void Value(const TDfmValue& v, const std::string& property, bool declared, const std::string& where,
             std::vector<std::pair<TDfmRange, std::string>>& edits, std::vector<std::string>& ambiguous) {
    if (v.Kind == TDfmValueKind::Collection) {
      // Nothing declares the items' properties: each is looked at as undeclared.
      for (const TDfmItem& item : v.Items)
        for (const TDfmProperty& p : item.Properties) Value(p.Value, p.Name, false, where, edits, ambiguous);
      return;
    }
    if (v.Kind != TDfmValueKind::Identifier || IsEventName(property)) return;
    if (v.IsIdent("nil") || v.IsIdent("True") || v.IsIdent("False")) return;
    // "DM.Table1" gives (0, 2) and (3, 6).
    std::vector<std::pair<size_t, size_t>> parts;  // offset, length in v.Text
    for (size_t at = 0;;) {
      size_t dot = v.Text.find('.', at);
      parts.emplace_back(at, (dot == std::string::npos ? v.Text.size() : dot) - at);
      if (dot == std::string::npos) break;
      at = dot + 1;
    }
    auto part = [&](size_t i) { return v.Text.substr(parts[i].first, parts[i].second); };
    std::vector<const TComponent*> named = Resolve(parts.size(), part);
    std::vector<std::pair<TDfmRange, std::string>> found;
    // A part counts by the component it resolves to, not by its spelling, so a component of the
    // same name in another scope is left alone. With a value starting at 0, renaming Edit1 in
    // Frame1.Edit1 yields the range 7 to 12.
    for (size_t i = 0; i < named.size(); ++i)
      if (named[i] && fTargets.count(named[i]))
        found.push_back({{v.Range.Begin + parts[i].first, v.Range.Begin + parts[i].first + parts[i].second}, fNewName});
    // Comes before the ambiguity test: a value that names no target must not stand in the way of
    // the rename.
    if (found.empty()) return;
    if (!declared && parts.size() == 1) {
      size_t dot = property.rfind('.');
      const std::string last = dot == std::string::npos ? property : property.substr(dot + 1);
      if (IsKnownEnumerationIdent(v.Text) || IsNeverAReference(last)) {
        ambiguous.push_back(where + "." + property + " = " + v.Text);
        return;
      }
    }
    edits.insert(edits.end(), found.begin(), found.end());
  }

private:
  TComponent* Find(const TComponent* in, const std::string& name) const { return in->FindComponent(name); }

  // The component each part of a (dotted) name stands for, null where it is none.
  std::vector<const TComponent*> Resolve(size_t count, const std::function<std::string(size_t)>& part) const {
    std::vector<const TComponent*> named(count, nullptr);
    const std::string first = part(0);
    // The frame's own component hides one of the same name on the form.
    const TComponent* at = Find(fScope, first);
    if (!at && fScope != fRoot) at = Find(fRoot, first);
    size_t i = 0;
    if (!at && count > 1) {
      // The module itself, or another open module: Form1.Button1, DM.Table1.
      const TComponent* module = SameIdent(first, fScope->Name())  ? fScope
                                 : SameIdent(first, fRoot->Name()) ? fRoot
                                                                   : nullptr;
      // The walk then starts at part 1 and leaves part 0 null, so a module prefix is never taken
      // for a component and never renamed.
      at = module ? Find(module, part(1)) : fFindGlobal ? fFindGlobal(first, part(1)) : nullptr;
      i = 1;
    }
    // A part that is not found ends the walk, but the parts before it keep their components:
    // Frame1 in Frame1.Missing still follows a rename.
    for (; at && i < count; ++i) {
      named[i] = at;
      if (i + 1 < count) at = Find(at, part(i + 1));
    }
    return named;
  }

  const TComponent* fRoot;
  const TComponent* fScope;
  const std::set<const TComponent*>& fTargets;
  const std::string& fNewName;
  const TFindGlobalComponent& fFindGlobal;
};

}  // namespace

// Finds substrings, not whole identifiers: Button1 is found in Button10. That costs no more than a
// parse, since the names are resolved afterwards. Only ASCII letters are folded.
bool MentionsName(std::string_view text, std::string_view name) {
  auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  if (name.empty() || text.size() < name.size()) return name.empty();
  for (size_t at = 0; at + name.size() <= text.size(); ++at) {
    size_t i = 0;
    while (i < name.size() && fold(text[at + i]) == fold(name[i])) ++i;
    if (i == name.size()) return true;
  }
  return false;
}

// Climbs the owners and remembers the one root owns directly. For an edit in Frame2, itself in
// Frame1 on the form, that is Frame1; a component root owns directly gets root.
const TComponent* ReferenceScopeOf(const TComponent* component, const TComponent* root) {
  const TComponent* scope = root;
  for (const TComponent* o = component->Owner(); o && o != root; o = o->Owner())
    if (o->Owner() == root) scope = o;
  return scope;
}

bool IsKnownEnumerationIdent(const std::string& ident) {
  const TKnownNames& known = KnownNames();
  if (known.EnumIdents.count(UpperCase(ident))) return true;
  // Only receives the number FromIdent writes; whether the identifier is known is all that counts.
  int value = 0;
  return std::any_of(known.IntIdents.begin(), known.IntIdents.end(),
                     [&](const TIntIdentMap* map) { return map->FromIdent && map->FromIdent(ident, value); });
}

bool IsNeverAReference(const std::string& property) {
  const TKnownNames& known = KnownNames();
  auto it = known.Properties.find(UpperCase(property));
  // A name no known class declares gives false, so its value can still be taken for a reference.
  return it != known.Properties.end() && !it->second.first && it->second.second;
}

TKeptScan FindKeptReferences(const TComponent* root, const std::vector<TComponent*>& components,
                             const std::set<const TComponent*>& targets, const std::string& oldName,
                             const std::string& newName, const TFindGlobalComponent& findGlobal) {
  TKeptScan scan;
  // An empty old name has to stop here, since MentionsName finds it in every text.
  if (!root || oldName.empty()) return scan;
  for (TComponent* c : components) {
    // The scope is that of the component, and its sub-objects and collection items share it.
    TTextScan texts(root, ReferenceScopeOf(c, root), targets, newName, findGlobal);
    ForEachHolder(c, 0, [&](TObject* holder) {
      for (const TExtraProp& extra : holder->ExtraProps()) {
        const TPropInfo* info = DfmPropertyOf(holder->ClassType(), extra.Name);
        const bool declared = info && info->Kind == TPropKind::Object && !info->OwnedObject;
        if (info && !declared) continue;  // a value of another kind, kept as a guessed class read it
        const std::string text = extra.Value.AsString();
        if (!MentionsName(text, oldName)) continue;
        TDfmValue value;
        try {
          value = ParseDfmValue(text);
        } catch (const Exception&) {
          // A text that does not parse is neither renamed nor reported.
          continue;
        }
        std::vector<std::pair<TDfmRange, std::string>> edits;
        texts.Value(value, extra.Name, declared, c->Name(), edits, scan.Ambiguous);
        if (edits.empty()) continue;
        // Replaces from the end backwards, so the offsets still to come stay right: with ranges 4
        // to 9 and 20 to 25, changing the later one first leaves the earlier one where it was.
        std::sort(edits.begin(), edits.end(),
                  [](const auto& a, const auto& b) { return a.first.Begin > b.first.Begin; });
        std::string renamed = text;
        for (const auto& [range, to] : edits) renamed.replace(range.Begin, range.Length(), to);
        // The holder is a borrowed pointer, good only while that component, sub-object or item
        // lives.
        scan.Renames.push_back({holder, extra.Name, renamed});
      }
    });
  }
  return scan;
}

bool KeepsTexts(TComponent* component) {
  bool keeps = false;
  ForEachHolder(component, 0, [&](TObject* holder) { keeps = keeps || !holder->ExtraProps().empty(); });
  return keeps;
}

// Scans the characters without parsing, so a text ParseDfmValue would reject still gives its
// modules.
std::set<std::string> KeptReferenceModules(const std::vector<TComponent*>& components) {
  std::set<std::string> modules;
  for (TComponent* c : components)
    ForEachHolder(c, 0, [&](TObject* holder) {
      for (const TExtraProp& extra : holder->ExtraProps()) {
        const std::string text = extra.Value.AsString();
        bool quoted = false;
        for (size_t i = 0; i < text.size(); ++i) {
          // A doubled quote inside a string flips this twice, so the scan stays inside the string.
          if (text[i] == '\'') quoted = !quoted;
          if (quoted || !IdentChar(text[i]) || (text[i] >= '0' && text[i] <= '9')) continue;
          // In DM.Table1.Field only DM is taken: the later parts follow a dot.
          if (i > 0 && (IdentChar(text[i - 1]) || text[i - 1] == '.' || text[i - 1] == '#')) continue;
          size_t end = i;
          while (end < text.size() && IdentChar(text[end])) ++end;
          if (end + 1 < text.size() && text[end] == '.' && IdentChar(text[end + 1]))
            modules.insert(UpperCase(text.substr(i, end - i)));
          // The loop's own step then lands on the character that ended the identifier, so a quote
          // there is still counted.
          i = end - 1;
        }
      }
    });
  return modules;
}

}  // namespace zorv
