/*
 * Answers questions about classes at run time and creates their objects by class name. Each
 * metaclass points to its parent; method and field lookups walk that chain, while property lookups
 * use a table merged from the parent's table and kept until a shared generation counter moves. A
 * registry maps names to metaclasses, ignoring case, and can hold synthesized classes, whose
 * objects come from the nearest real ancestor's factory. Objects themselves carry the undeclared
 * properties and event handler names given to them, in lists allocated on first write.
 */
#include "rtl/object.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string_view>
#include <strings.h>
#include <unordered_map>

#include "rtl/exceptions.h"

namespace {

bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// Names differing only in case are equivalent under this ordering, so the registry holds one entry
// for both "TButton" and "tbutton".
struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

unsigned char AsciiLower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// Property names hashed and compared without regard to ASCII case, as SameName compares them.
struct CaseBlindHash {
  // Must fold bytes exactly as CaseBlindEqual does: two names that compare equal but hash
  // differently would land in different buckets and not be found.
  size_t operator()(std::string_view name) const {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (char c : name) hash = (hash ^ AsciiLower(static_cast<unsigned char>(c))) * 1099511628211ull;
    return static_cast<size_t>(hash);
  }
};
struct CaseBlindEqual {
  bool operator()(std::string_view a, std::string_view b) const {
    // Equal lengths are what let the loop below index b by a's positions.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (AsciiLower(static_cast<unsigned char>(a[i])) != AsciiLower(static_cast<unsigned char>(b[i]))) return false;
    return true;
  }
};

// Moves on whenever a class learns or hides a property: every class's table of
// properties worked out before is stale then (its own, or an ancestor's, changed).
uint64_t gPropertyGeneration = 0;

// Never destroyed: classes stay registered until the process ends, and the classes it
// holds (synthesized ones included) stay reachable for the leak checker.
std::map<std::string, TClass, CaseLess>& Registry() {
  // Built on first call, so classes that register themselves while statics are being initialized
  // find the map ready whatever the load order.
  static auto* registry = new std::map<std::string, TClass, CaseLess>();
  return *registry;
}

}  // namespace

// ---- TPropInfo ----------------------------------------------------------------------

bool TPropInfo::IsReadOnly() const {
  // An owned sub-object counts as writable although it has no setter, because changes go to its
  // own properties. The other kinds, collections apart, are read-only when their setter function
  // is empty.
  switch (Kind) {
    case TPropKind::Object: return OwnedObject ? false : !SetObject;
    case TPropKind::Collection: return false;
    case TPropKind::Method: return !SetMethod;
    default: return !Set;
  }
}

std::string TPropInfo::EnumName(int ordinal) const {
  // An ordinal without a name becomes its digits: with three names, 1 gives the second name, while
  // 5 gives "5". EnumValue compares names only and does not parse such digits.
  if (ordinal < 0 || ordinal >= static_cast<int>(EnumNames.size())) return std::to_string(ordinal);
  return EnumNames[ordinal];
}

int TPropInfo::EnumValue(const std::string& name) const {
  for (size_t i = 0; i < EnumNames.size(); ++i)
    if (SameName(EnumNames[i], name)) return static_cast<int>(i);
  return -1;
}

// ---- TMetaClass ---------------------------------------------------------------------

TMetaClass::TMetaClass(std::string name, TClass parent) : fName(std::move(name)), fParent(parent) {}

// A class inherits from itself. A null ancestor gives false, since the loop stops before comparing
// null.
bool TMetaClass::InheritsFrom(TClass ancestor) const {
  for (TClass c = this; c != nullptr; c = c->fParent)
    if (c == ancestor) return true;
  return false;
}

// Null when the chain holds nothing but synthesized classes; CanCreate and Create both test for
// that.
TClass TMetaClass::RealClass() const {
  TClass c = this;
  while (c != nullptr && c->fSynthesized) c = c->fParent;
  return c;
}

// Holds pointers into the fProperties vectors of the class and its ancestors, and the keys of
// ByName view the Name strings there. Adding or removing a property can move those elements, so a
// table must not be used once the generation has moved on.
struct TMetaClass::TPropertyTable {
  uint64_t Generation = 0;
  std::vector<const TPropInfo*> All;
  // The entries of All by name; the keys are the declarations' own names.
  std::unordered_map<std::string_view, const TPropInfo*, CaseBlindHash, CaseBlindEqual> ByName;
};

// Asking the parent for its table refreshes the ancestors first, up to the root. The returned
// reference lasts until a later call rebuilds this class's table.
const TMetaClass::TPropertyTable& TMetaClass::Properties() const {
  if (fTable && fTable->Generation == gPropertyGeneration) return *fTable;
  auto table = std::make_shared<TPropertyTable>();
  table->Generation = gPropertyGeneration;
  // The parent's table, then this class's hidden and declared names over it: a hidden
  // name leaves the list, a redeclared one keeps its place with this declaration.
  if (fParent) table->All = fParent->Properties().All;
  std::vector<const TPropInfo*>& all = table->All;
  for (const std::string& hidden : fHidden)
    std::erase_if(all, [&](const TPropInfo* p) { return SameName(p->Name, hidden); });
  // Indexed after the hidden names are gone, so a hidden property cannot be found by name either.
  for (const TPropInfo* p : all) table->ByName.emplace(p->Name, p);
  // With Left, Top, Caption inherited and Top, Hint declared here, the result is Left, Top,
  // Caption, Hint, where Top is this class's declaration.
  for (const TPropInfo& prop : fProperties) {
    // When the name is already present, emplace changes nothing and returns the inherited entry,
    // whose pointer then locates the slot to overwrite in the list.
    auto [at, added] = table->ByName.emplace(prop.Name, &prop);
    if (added) {
      all.push_back(&prop);
      continue;
    }
    *std::find(all.begin(), all.end(), at->second) = &prop;
    // Assigning a new value would keep the old key, which views the ancestor's string; erasing and
    // inserting again ties the key to the declaration it leads to.
    table->ByName.erase(at);
    table->ByName.emplace(prop.Name, &prop);
  }
  fTable = std::move(table);
  return *fTable;
}

// A copy: the kept table goes when a class changes, maybe while the caller walks the list.
std::vector<const TPropInfo*> TMetaClass::AllProperties() const { return Properties().All; }

// The result points into the declaring class's property list, so it must not be kept across a
// later AddProperty or RemoveProperty on that class.
const TPropInfo* TMetaClass::FindProperty(const std::string& name) const {
  const auto& byName = Properties().ByName;
  auto found = byName.find(std::string_view(name));
  return found == byName.end() ? nullptr : found->second;
}

// The nearest class wins, and within one class the method added first, because AddMethod appends
// without looking for duplicates.
const TMethodBinder* TMetaClass::FindMethod(const std::string& name) const {
  for (TClass c = this; c != nullptr; c = c->fParent)
    for (const auto& [methodName, binder] : c->fMethods)
      if (SameName(methodName, name)) return &binder;
  return nullptr;
}

const TFieldSetter* TMetaClass::FindField(const std::string& name) const {
  for (TClass c = this; c != nullptr; c = c->fParent)
    for (const TPublishedField& field : c->fFields)
      if (SameName(field.Name, name)) return &field.Set;
  return nullptr;
}

void TMetaClass::AddField(std::string name, TFieldSetter setter, TFieldGetter getter) {
  fFields.push_back(TPublishedField{std::move(name), std::move(setter), std::move(getter)});
}

// Lists this class's methods before its ancestors'; a name published at two levels appears twice.
std::vector<std::string> TMetaClass::MethodNames() const {
  std::vector<std::string> names;
  for (TClass c = this; c != nullptr; c = c->fParent)
    for (const auto& entry : c->fMethods) names.push_back(entry.first);
  return names;
}

bool TMetaClass::CanCreate() const {
  TClass real = RealClass();
  return real != nullptr && static_cast<bool>(real->fFactory);
}

TObject* TMetaClass::Create(TObject* owner) const { return Create(owner, nullptr); }

TObject* TMetaClass::Create(TObject* owner, const std::function<void(TObject*)>& beforeAfterConstruction) const {
  TClass real = RealClass();
  if (real == nullptr || !real->fFactory) throw EInvalidOperation("Cannot create an instance of " + fName);
  TObject* object = real->fFactory(owner);
  // Set before the callback and AfterConstruction, so both already see the synthesized class name
  // rather than the real ancestor's.
  if (fSynthesized) object->SetSynthesizedClass(this);
  try {
    if (beforeAfterConstruction) beforeAfterConstruction(object);
    object->AfterConstruction();
  } catch (...) {
    // A failure in the callback or in AfterConstruction destroys the new object before the
    // exception travels on, so the caller receives no half-initialized instance.
    delete object;
    throw;
  }
  return object;
}

// A second declaration of the same name replaces the first in place. The returned reference points
// into a vector and may dangle after the next AddProperty, so finish filling it in first.
TPropInfo& TMetaClass::AddProperty(TPropInfo info) {
  ++gPropertyGeneration;
  // Publishing a name again cancels an earlier hide; a name is thus not in fHidden and fProperties
  // at once.
  std::erase_if(fHidden, [&](const std::string& h) { return SameName(h, info.Name); });
  for (TPropInfo& existing : fProperties)
    if (SameName(existing.Name, info.Name)) return existing = std::move(info);
  fProperties.push_back(std::move(info));
  return fProperties.back();
}

// Erasing the class's own declaration is not enough, as the inherited one would show through; the
// recorded name filters that out when the table is rebuilt.
void TMetaClass::RemoveProperty(const std::string& name) {
  ++gPropertyGeneration;
  std::erase_if(fProperties, [&](const TPropInfo& p) { return SameName(p.Name, name); });
  fHidden.push_back(name);
}

void TMetaClass::AddMethod(std::string name, TMethodBinder binder) {
  fMethods.emplace_back(std::move(name), std::move(binder));
}

// ---- Registry -----------------------------------------------------------------------

void RegisterClass(TClass cls) {
  // A later class of the same name takes over the entry, whose key keeps the spelling first
  // registered.
  if (cls != nullptr) Registry()[cls->ClassName()] = cls;
}

void UnRegisterClass(TClass cls) {
  if (cls == nullptr) return;
  auto it = Registry().find(cls->ClassName());
  // The entry goes only if it still leads to this class; another class that has since taken the
  // name stays registered.
  if (it != Registry().end() && it->second == cls) Registry().erase(it);
}

TClass GetClass(const std::string& name) {
  auto it = Registry().find(name);
  return it == Registry().end() ? nullptr : it->second;
}

TClass FindClass(const std::string& name) {
  TClass cls = GetClass(name);
  if (cls == nullptr) throw EClassNotFound("Class " + name + " not found");
  return cls;
}

std::vector<TClass> RegisteredClasses() {
  std::vector<TClass> classes;
  for (const auto& entry : Registry()) classes.push_back(entry.second);
  return classes;
}

TMetaClass* SynthesizeClass(const std::string& name, TClass parent) {
  // The class found may be a real one, and its own parent stands: the parent argument is then
  // ignored.
  if (TClass existing = GetClass(name)) return const_cast<TMetaClass*>(existing);
  auto* meta = new TMetaClass(name, parent);
  meta->MarkSynthesized();
  RegisterClass(meta);
  return meta;
}

// ---- TObject ------------------------------------------------------------------------

TObject::~TObject() = default;

// Written by hand because TClassBuilder::Build asks for T::inherited, which the root class lacks.
// Unlike RTL_IMPLEMENT_CLASS, this does not register the class.
TClass TObject::StaticClass() {
  static TMetaClass* meta = [] {
    auto* m = new TMetaClass("TObject", nullptr);
    m->SetFactory([](TObject*) { return new TObject(); });
    return m;
  }();
  return meta;
}

std::string TObject::ClassName() const { return ClassType()->ClassName(); }

bool TObject::InheritsFrom(TClass ancestor) const { return ClassType()->InheritsFrom(ancestor); }

bool TObject::InheritsFrom(const std::string& className) const {
  for (TClass c = ClassType(); c != nullptr; c = c->ClassParent())
    if (SameName(c->ClassName(), className)) return true;
  return false;
}

std::any TObject::MethodAddress(const std::string& name) {
  const TMethodBinder* binder = ClassType()->FindMethod(name);
  return binder ? (*binder)(this) : std::any();
}

const std::vector<TExtraProp>& TObject::ExtraProps() const {
  // One shared empty list lets objects without extras return a reference without allocating.
  static const std::vector<TExtraProp> none;
  return fExtras ? *fExtras : none;
}

const TExtraProp* TObject::FindExtraProp(const std::string& name) const {
  if (!fExtras) return nullptr;
  for (const TExtraProp& p : *fExtras)
    if (SameName(p.Name, name)) return &p;
  return nullptr;
}

// An existing entry keeps its position and its original spelling; only the value changes. Adding
// one may move the vector, ending pointers from FindExtraProp.
void TObject::SetExtraProp(const std::string& name, const Variant& value) {
  if (!fExtras) fExtras = std::make_unique<std::vector<TExtraProp>>();
  for (TExtraProp& p : *fExtras)
    if (SameName(p.Name, name)) {
      p.Value = value;
      return;
    }
  fExtras->push_back({name, value});
}

bool TObject::RemoveExtraProp(const std::string& name) {
  if (!fExtras) return false;
  return std::erase_if(*fExtras, [&](const TExtraProp& p) { return SameName(p.Name, name); }) > 0;
}

std::string TObject::EventName(const std::string& property) const {
  if (fEventNames)
    for (const auto& [prop, handler] : *fEventNames)
      if (SameName(prop, property)) return handler;
  return "";
}

// Setting an empty handler keeps an entry, which EventName reports just like a property that was
// not set.
void TObject::SetEventName(const std::string& property, const std::string& handler) {
  if (!fEventNames) fEventNames = std::make_unique<std::vector<std::pair<std::string, std::string>>>();
  for (auto& entry : *fEventNames)
    if (SameName(entry.first, property)) {
      entry.second = handler;
      return;
    }
  fEventNames->emplace_back(property, handler);
}
