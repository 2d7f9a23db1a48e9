/*
 * Turns a line-based text of classes and properties into metaclasses that form files can be read
 * and written with. LoadText parses the text into definitions and reports errors with source and
 * line; Install then makes or extends classes reached through GetClass, while InstallInto builds a
 * separate library that owns its classes. Both install a parent before its child and give each new
 * property its accessors through AddProperty. Component references live in one process-wide keeper
 * rather than in the objects. Classes met in a form but not described are guessed, and stay marked
 * as guesses until a catalogue installs them.
 */
#include "host/ide/class_catalogue.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/text.h"
#include "rtl/typinfo.h"
#include "vcl/classes.h"
#include "vcl/dfm_reader.h"

namespace zorv {

namespace {

// Class, parent, property, enum value and reference names all pass this one test, so a catalogue
// cannot introduce a name that a component could not have.
bool IsIdent(const std::string& s) { return IsValidComponentName(s); }

// The classes ClassForFormObject guessed (and no catalogue has described since).
std::set<TClass>& GuessedClasses() {
  // Allocated and not deleted, so the set can still be used while other static objects are being
  // destroyed.
  static auto* classes = new std::set<TClass>();
  return *classes;
}

// The exception text has the form "classes.txt(12): what". Being noreturn, it lets functions such
// as ParseDefault end in a call to it without returning a value.
[[noreturn]] void Fail(const std::string& source, int line, const std::string& what) {
  throw EReadError(source + "(" + std::to_string(line) + "): " + what);
}

// An empty list gives no names and a trailing bar adds none, but "a||b" gives an empty name in the
// middle, which LoadText then rejects as no identifier.
std::vector<std::string> SplitNames(const std::string& list) {
  std::vector<std::string> names;
  std::stringstream in(list);
  std::string item;
  while (std::getline(in, item, '|')) names.push_back(Trim(item));
  return names;
}

// A default written as a form file writes it, to the value the property holds.
Variant ParseDefault(const TCataloguePropDef& p, const std::string& source) {
  // A case that cannot read the text breaks out of the switch and reaches the Fail at the end; so
  // does a kind with no case here.
  const std::string& t = p.DefaultText;
  switch (p.Kind) {
    case TPropKind::Boolean:
      if (SameText(t, "True")) return Variant(true);
      if (SameText(t, "False")) return Variant(false);
      break;
    case TPropKind::Integer:
    case TPropKind::Int64: {
      char* end = nullptr;
      long long v = std::strtoll(t.c_str(), &end, 10);
      // The parse must consume the whole text: "12" is taken, "12x" stops at the x and is refused,
      // and an empty text is refused too.
      if (!t.empty() && end && *end == 0)
        return p.Kind == TPropKind::Integer ? Variant(static_cast<int>(v)) : Variant(static_cast<int64_t>(v));
      break;
    }
    case TPropKind::Float: {
      char* end = nullptr;
      double v = std::strtod(t.c_str(), &end);
      if (!t.empty() && end && *end == 0) return Variant(v);
      break;
    }
    case TPropKind::String:
      if (t.size() >= 2 && t.front() == '\'' && t.back() == '\'') {
        std::string body = t.substr(1, t.size() - 2), out;
        // A doubled quote inside the literal stands for one: for 'It''s' the body is It''s, and
        // after copying the first inner quote the index skips the second, giving It's.
        for (size_t i = 0; i < body.size(); ++i) {
          out += body[i];
          if (body[i] == '\'' && i + 1 < body.size() && body[i + 1] == '\'') ++i;
        }
        return Variant(out);
      }
      break;
    case TPropKind::Enumeration:
      // The value is the position in EnumNames, so the order of names in the catalogue fixes the
      // numbers: in enum(a|b|c) the default c is 2.
      for (size_t i = 0; i < p.EnumNames.size(); ++i)
        if (SameText(p.EnumNames[i], t)) return Variant(static_cast<int>(i));
      break;
    case TPropKind::Set: {
      std::string body = t;
      if (body.size() >= 2 && body.front() == '[' && body.back() == ']') {
        body = body.substr(1, body.size() - 2);
        // Bit i stands for EnumNames[i]. With set(a|b|c), [a, c] sets bits 0 and 2 and gives 5,
        // and [] gives 0. One unknown name refuses the whole default, as does a name past the
        // 32nd, which has no bit.
        unsigned mask = 0;
        std::stringstream in(body);
        std::string item;
        bool ok = true;
        while (std::getline(in, item, ',')) {
          item = Trim(item);
          if (item.empty()) continue;
          bool found = false;
          for (size_t i = 0; i < p.EnumNames.size() && i < 32; ++i)
            if (SameText(p.EnumNames[i], item)) {
              mask |= 1u << i;
              found = true;
            }
          ok = ok && found;
        }
        if (ok) return Variant(static_cast<int>(mask));
      }
      break;
    }
    default: break;
  }
  Fail(source, p.Line, "the default " + t + " does not suit the property " + p.Name);
}

// Keeps the references of synthesized classes' properties and clears them when the
// component referred to goes away, as the platform's own reference properties do.
class TReferenceKeeper : public TComponent {
  RTL_DECLARE_CLASS(TReferenceKeeper, TComponent)
public:
  TReferenceKeeper() : TComponent(nullptr) {}

  // Null means either that the reference was not set or that it was cleared; callers cannot tell
  // the two apart. Property names are compared without case.
  TComponent* Get(const TObject* holder, const std::string& prop) const {
    auto it = fRefs.find(holder);
    if (it == fRefs.end()) return nullptr;
    for (const auto& [name, target] : it->second)
      if (SameText(name, prop)) return target;
    return nullptr;
  }

  // There is one entry per holder and property, so setting again replaces the target. The replaced
  // target is still watched, but its removal then matches no entry here.
  void Set(TObject* holder, const std::string& prop, TComponent* target) {
    auto& refs = fRefs[holder];
    for (auto& entry : refs)
      if (SameText(entry.first, prop)) {
        entry.second = target;
        Watch(holder, target);
        return;
      }
    refs.emplace_back(prop, target);
    Watch(holder, target);
  }

protected:
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    // The departing component may be a holder, a target or both. Its own entry must go because the
    // map is keyed by address, and a later object at the same address would otherwise inherit the
    // old references.
    fRefs.erase(component);
    for (auto& [holder, refs] : fRefs)
      for (auto& entry : refs)
        if (entry.second == component) entry.second = nullptr;
  }

private:
  // Both ends are watched: the holder so that its entry is dropped, the target so that references
  // to it become null instead of dangling.
  void Watch(TObject* holder, TComponent* target) {
    if (auto* h = dynamic_cast<TComponent*>(holder)) h->FreeNotification(this);
    if (target) target->FreeNotification(this);
  }
  std::map<const TObject*, std::vector<std::pair<std::string, TComponent*>>> fRefs;
};

TReferenceKeeper& Keeper() {
  // Lives to the end of the process, like the classes whose properties it serves.
  static TReferenceKeeper* keeper = new TReferenceKeeper();
  return *keeper;
}

// The root a component belongs to (its top owner).
TComponent* RootOf(TComponent* c) {
  while (c && c->Owner() && c->Owner()->Owner()) c = c->Owner();
  // The loop stops at the component whose owner has no owner, so that owner is the root. A
  // component without an owner gives null, and so does the root itself.
  return c ? c->Owner() : nullptr;
}

// The accessors capture the property name by value, because the definition belongs to a catalogue
// that is usually a local variable and is gone long before the class is.
void AddProperty(TMetaClass& cls, const TCataloguePropDef& p, const std::string& source) {
  switch (p.Kind) {
    case TPropKind::Object: {
      // AddStoredProperty supplies the entry, then all four accessors are replaced so that object
      // and text access both reach the same reference in the keeper.
      TPropInfo& info = AddStoredProperty(cls, p.Name, TPropKind::Object, Variant());
      std::string name = p.Name;
      info.GetObject = [name](const TObject* o) -> TObject* { return Keeper().Get(o, name); };
      info.SetObject = [name](TObject* o, TObject* v) { Keeper().Set(o, name, dynamic_cast<TComponent*>(v)); };
      info.Get = [name](const TObject* o) {
        TComponent* target = Keeper().Get(o, name);
        return target ? Variant(target->Name()) : Variant();
      };
      // Text sets the reference by the name of a component of the same root.
      info.Set = [name](TObject* o, const Variant& v) {
        auto* self = dynamic_cast<TComponent*>(o);
        std::string text = v.AsString();
        TComponent* target = nullptr;
        // An empty text clears the reference. A name that matches neither the root nor a component
        // found through it raises an error and leaves the old reference in place, since the keeper
        // is changed last.
        if (!text.empty() && self) {
          TComponent* root = RootOf(self);
          if (root) target = SameText(root->Name(), text) ? root : root->FindComponent(text);
          if (!target) throw EPropertyError("Invalid property value");
        }
        Keeper().Set(o, name, target);
      };
      break;
    }
    case TPropKind::Method: {
      TPropInfo& info = AddStoredProperty(cls, p.Name, TPropKind::Method, Variant());
      std::string name = p.Name;
      // With no Get or Set, the event is reached only through GetMethod and SetMethod. These hold
      // just the handler's name, kept by the object itself; no code address is involved.
      info.Get = nullptr;
      info.Set = nullptr;
      info.GetMethod = [name](const TObject* o) {
        TMethodRef ref;
        ref.Name = o->EventName(name);
        return ref;
      };
      info.SetMethod = [name](TObject* o, const TMethodRef& ref) { o->SetEventName(name, ref.Name); };
      break;
    }
    default: {
      Variant def = p.HasDefault ? ParseDefault(p, source) : Variant();
      AddStoredProperty(cls, p.Name, p.Kind, def, p.EnumNames);
      break;
    }
  }
}

}  // namespace

RTL_IMPLEMENT_CLASS(TReferenceKeeper) {}

// The first character decides what a line is: "TFoo : TBar" at the margin opens a class, and "
// Size int 3" indented adds a property to the class opened last. Classes are only recorded here,
// so a parent may be described further down or in no catalogue at all; that is checked on
// installing.
void TClassCatalogue::LoadText(const std::string& text, const std::string& sourceName) {
  std::stringstream in(text);
  std::string raw;
  int line = 0;
  TCatalogueClassDef* current = nullptr;
  while (std::getline(in, raw)) {
    ++line;
    // A '#' starts a comment wherever it stands, even between quotes, so a default cannot contain
    // one.
    size_t hash = raw.find('#');
    std::string content = hash == std::string::npos ? raw : raw.substr(0, hash);
    if (Trim(content).empty()) continue;
    bool indented = content[0] == ' ' || content[0] == '\t';
    content = Trim(content);
    if (!indented) {
      size_t colon = content.find(':');
      if (colon == std::string::npos) Fail(sourceName, line, "expected 'ClassName : ParentName'");
      std::string name = Trim(content.substr(0, colon));
      std::string parent = Trim(content.substr(colon + 1));
      bool ownsChildren = false;
      // Anything after the first blank must be the single flag: "TBar owns-children" splits into
      // the parent TBar and the flag.
      if (size_t blank = parent.find_first_of(" \t"); blank != std::string::npos) {
        std::string flag = Trim(parent.substr(blank));
        if (flag != "owns-children") Fail(sourceName, line, "expected 'ClassName : ParentName [owns-children]'");
        ownsChildren = true;
        parent = Trim(parent.substr(0, blank));
      }
      if (!IsIdent(name) || !IsIdent(parent)) Fail(sourceName, line, "expected 'ClassName : ParentName'");
      if (SameText(name, parent)) Fail(sourceName, line, name + " cannot be its own parent");
      TCatalogueClassDef* existing = nullptr;
      for (auto& c : fClasses)
        if (SameText(c.Name, name)) existing = &c;
      // A class may be opened more than once to add properties, provided the parent is the same
      // each time. The owns-children flag, once given, is kept even if a later heading omits it.
      if (existing) {
        if (!SameText(existing->Parent, parent))
          Fail(sourceName, line,
               name + " was given the parent " + existing->Parent + " at " + existing->Source + "(" +
                   std::to_string(existing->Line) + ")");
        current = existing;
      } else {
        fClasses.push_back({name, parent, {}, sourceName, line});
        current = &fClasses.back();
      }
      current->OwnsChildren = current->OwnsChildren || ownsChildren;
      continue;
    }
    if (!current) Fail(sourceName, line, "a property before any class");
    TCataloguePropDef prop;
    prop.Line = line;
    std::stringstream parts(content);
    std::string kind;
    // The kind ends at the first blank, so its parentheses must contain none: "enum(a | b)" is
    // read as the kind "enum(a" and refused by argOf. What follows the kind is the default, blanks
    // included.
    parts >> prop.Name >> kind;
    std::string rest;
    std::getline(parts, rest);
    rest = Trim(rest);
    if (!IsIdent(prop.Name) || kind.empty()) Fail(sourceName, line, "expected 'PropName Kind [Default]'");
    auto argOf = [&](const std::string& k) {
      size_t open = k.find('('), close = k.rfind(')');
      if (open == std::string::npos || close != k.size() - 1) Fail(sourceName, line, "expected " + k + "(...)");
      return k.substr(open + 1, close - open - 1);
    };
    // For a kind without parentheses find gives npos, and substr then takes the whole word.
    std::string base = kind.substr(0, kind.find('('));
    if (base == "bool") prop.Kind = TPropKind::Boolean;
    else if (base == "int") prop.Kind = TPropKind::Integer;
    else if (base == "int64") prop.Kind = TPropKind::Int64;
    else if (base == "float") prop.Kind = TPropKind::Float;
    else if (base == "string") prop.Kind = TPropKind::String;
    else if (base == "enum" || base == "set") {
      prop.Kind = base == "enum" ? TPropKind::Enumeration : TPropKind::Set;
      prop.EnumNames = SplitNames(argOf(kind));
      for (const auto& n : prop.EnumNames)
        if (!IsIdent(n)) Fail(sourceName, line, "'" + n + "' is not an identifier");
    } else if (base == "ref") {
      prop.Kind = TPropKind::Object;
      prop.RefClass = Trim(argOf(kind));
      if (!IsIdent(prop.RefClass)) Fail(sourceName, line, "expected ref(ClassName)");
    } else if (base == "event") {
      prop.Kind = TPropKind::Method;
    } else {
      Fail(sourceName, line, "unknown kind '" + kind + "'");
    }
    if (!rest.empty()) {
      if (prop.Kind == TPropKind::Object || prop.Kind == TPropKind::Method)
        Fail(sourceName, line, "references and events take no default");
      prop.DefaultText = rest;
      prop.HasDefault = true;
      // The value is discarded and parsed again in AddProperty. This must come after the kind and
      // its names are read, as both decide what is valid.
      ParseDefault(prop, sourceName);  // checks it now, with the line
    }
    bool replaced = false;
    // A repeated property replaces the earlier one in its place, so the last description within
    // one catalogue wins.
    for (auto& p : current->Properties)
      if (SameText(p.Name, prop.Name)) {
        p = prop;
        replaced = true;
      }
    if (!replaced) current->Properties.push_back(prop);
  }
}

void TClassCatalogue::LoadFile(const std::string& fileName) {
  std::string text, error;
  if (!TryReadFileBytes(fileName, text, &error))
    throw EInOutError("Cannot open the class catalogue " + fileName + ". " + error);
  LoadText(text, fileName);
}

const TCatalogueClassDef* TClassCatalogue::Find(const std::string& name) const {
  for (const auto& c : fClasses)
    if (SameText(c.Name, name)) return &c;
  return nullptr;
}

// The path holds the names whose parents are being resolved. With "A : B" and "B : A", installing
// A goes to B and back to A, which is already on the path, so it fails instead of recursing
// forever.
TClass TClassCatalogue::InstallClass(const TCatalogueClassDef& def, std::vector<std::string>& path) const {
  TClass existing = GetClass(def.Name);
  if (existing && !existing->IsSynthesized()) return existing;  // the library's own class
  for (const auto& p : path)
    if (SameText(p, def.Name)) Fail(def.Source, def.Line, "the parents of " + def.Name + " form a cycle");
  path.push_back(def.Name);
  TClass parent = GetClass(def.Parent);
  if (const TCatalogueClassDef* parentDef = Find(def.Parent)) parent = InstallClass(*parentDef, path);
  path.pop_back();
  if (!parent) Fail(def.Source, def.Line, "the parent " + def.Parent + " of " + def.Name + " is not known");
  // An existing synthesized class is extended in place, so pointers to it stay good and it keeps
  // the parent it was made with.
  TMetaClass* cls = existing ? const_cast<TMetaClass*>(existing) : SynthesizeClass(def.Name, parent);
  // Properties the class already has are left alone, so installing a class again, as happens when
  // several children share a parent, adds nothing twice. It also means a later catalogue can add
  // properties but not change the default of one already installed.
  for (const auto& p : def.Properties)
    if (!cls->FindProperty(p.Name)) AddProperty(*cls, p, def.Source);
  if (def.OwnsChildren) RegisterDfmChildOwnerClass(cls);
  // Known now: no longer a guess.
  GuessedClasses().erase(cls);
  return cls;
}

// Unlike InstallClass, a synthesized class registered under the same name is not reused: the
// library gets its own, with its own properties. Only a class written in C++ is shared.
TClass TClassCatalogue::InstallClassInto(const TCatalogueClassDef& def, std::vector<std::string>& path,
                                         TLibraryClasses& library) const {
  if (TClass made = library.Find(def.Name)) return made;
  TClass registered = GetClass(def.Name);
  if (registered && !registered->IsSynthesized()) return registered;  // the library's own C++ class
  for (const auto& p : path)
    if (SameText(p, def.Name)) Fail(def.Source, def.Line, "the parents of " + def.Name + " form a cycle");
  path.push_back(def.Name);
  TClass parent = library.Find(def.Parent);
  // The parent comes from this catalogue or the library before the registry, so a chain stays
  // within the library as far as it can.
  if (const TCatalogueClassDef* parentDef = Find(def.Parent)) parent = InstallClassInto(*parentDef, path, library);
  if (!parent) parent = GetClass(def.Parent);
  path.pop_back();
  if (!parent) Fail(def.Source, def.Line, "the parent " + def.Parent + " of " + def.Name + " is not known");
  auto cls = std::make_unique<TMetaClass>(def.Name, parent);
  cls->MarkSynthesized();
  for (const auto& p : def.Properties)
    if (!cls->FindProperty(p.Name)) AddProperty(*cls, p, def.Source);
  if (def.OwnsChildren) RegisterDfmChildOwnerClass(cls.get());
  // The plain pointer is taken before the move empties cls. The map owns the class; fOrder only
  // lists it, and parents come before children because the recursion finishes them first.
  TClass made = cls.get();
  library.fByName[LowerCase(def.Name)] = std::move(cls);
  library.fOrder.push_back(made);
  return made;
}

void TClassCatalogue::InstallInto(TLibraryClasses& library) const {
  std::vector<std::string> path;
  for (const auto& def : fClasses) InstallClassInto(def, path, library);
}

TClass TLibraryClasses::Find(const std::string& name) const {
  auto it = fByName.find(LowerCase(name));
  return it == fByName.end() ? nullptr : it->second.get();
}

// One path serves the whole loop, as each successful InstallClass leaves it as it found it.
void TClassCatalogue::Install() const {
  std::vector<std::string> path;
  for (const auto& def : fClasses) InstallClass(def, path);
}

extern const char* const kStandardCatalogueText;
extern const char* const kLclCatalogueText;

void TClassCatalogue::InstallStandard() {
  static std::once_flag once;
  // If a catalogue fails to load, the exception leaves the flag unset and the next call tries
  // again. InstallUserFile must not call back into InstallStandard, which would wait on itself
  // here.
  std::call_once(once, [] {
    TClassCatalogue catalogue;
    catalogue.LoadText(kStandardCatalogueText, "classes.txt");
    catalogue.Install();
    if (const char* extra = std::getenv("ZORV_CATALOGUE")) {
      std::stringstream files(extra);
      std::string file;
      while (std::getline(files, file, ':'))
        if (!file.empty()) InstallUserFile(file);
    }
  });
}

const TLibraryClasses& TClassCatalogue::LclClasses() {
  // Made once and kept to the end of the process, like the registry's classes.
  static const TLibraryClasses* lcl = [] {
    // The standard classes must be registered first, since InstallInto looks in the registry for
    // parents that this catalogue does not describe.
    InstallStandard();
    auto* library = new TLibraryClasses();
    TClassCatalogue catalogue;
    catalogue.LoadText(kLclCatalogueText, "lcl_classes.txt");
    catalogue.InstallInto(*library);
    return library;
  }();
  return *lcl;
}

void TClassCatalogue::InstallUserFile(const std::string& fileName) {
  TClassCatalogue catalogue;
  catalogue.LoadFile(fileName);
  catalogue.Install();
}

// An unknown class is taken to be a windowed control, or a plain component where TWinControl is
// not registered, so that reading a form can go on. The result is recorded as a guess for
// IsGuessedClass.
TClass ClassForFormObject(const std::string& className) {
  if (TClass cls = GetClass(className)) return cls;
  TClass parent = GetClass("TWinControl");
  if (!parent) parent = TComponent::StaticClass();
  TClass cls = SynthesizeClass(className, parent);
  GuessedClasses().insert(cls);
  return cls;
}

bool IsGuessedClass(TClass cls) { return cls != nullptr && GuessedClasses().count(cls) != 0; }

// The chain starts with the class itself and ends at its furthest ancestor; null gives an empty
// list.
std::vector<std::string> ParentChain(TClass cls) {
  std::vector<std::string> chain;
  for (; cls; cls = cls->ClassParent()) chain.push_back(cls->ClassName());
  return chain;
}

}  // namespace zorv
