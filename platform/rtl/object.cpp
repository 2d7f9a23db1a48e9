/*
 * Keeps run-time class records linked from child to parent, and a process-wide registry that finds
 * them by name. Lookups for properties, methods and fields start at the object's own class and
 * climb the parent links, so the nearest declaration wins. A synthesized class has a record but
 * borrows the factory of its nearest real ancestor, and the object created is then marked with the
 * synthesized class. Objects also carry their own extra properties and event handler names, in
 * lists allocated at the first write. Names compare without regard to case throughout.
 */
#include "rtl/object.h"

#include <algorithm>
#include <map>
#include <strings.h>

#include "rtl/exceptions.h"

namespace {

bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// Orders registry keys by the same comparison SameName uses, so names differing only in case share
// one entry.
struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

// Never destroyed: classes stay registered until the process ends, and the classes it
// holds (synthesized ones included) stay reachable for the leak checker.
std::map<std::string, TClass, CaseLess>& Registry() {
  static auto* registry = new std::map<std::string, TClass, CaseLess>();
  return *registry;
}

}  // namespace

// ---- TPropInfo ----------------------------------------------------------------------

bool TPropInfo::IsReadOnly() const {
  switch (Kind) {
    // An owned object is never read-only, even without SetObject; a reference needs SetObject to
    // be writable.
    case TPropKind::Object: return OwnedObject ? false : !SetObject;
    case TPropKind::Collection: return false;
    case TPropKind::Method: return !SetMethod;
    default: return !Set;
  }
}

std::string TPropInfo::EnumName(int ordinal) const {
  // An ordinal without a name becomes its number: with three names, 1 gives the second name and 5
  // gives "5". EnumValue does not read such numbers back.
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

// A class counts as its own ancestor; a null ancestor gives false.
bool TMetaClass::InheritsFrom(TClass ancestor) const {
  for (TClass c = this; c != nullptr; c = c->fParent)
    if (c == ancestor) return true;
  return false;
}

TClass TMetaClass::RealClass() const {
  TClass c = this;
  while (c != nullptr && c->fSynthesized) c = c->fParent;
  return c;
}

std::vector<const TPropInfo*> TMetaClass::AllProperties() const {
  // The chain is gathered child first and then walked backwards, so ancestors' properties come
  // first and each descendant edits the list built so far. If a parent has A and B, and its child
  // hides A, redeclares B and adds C, the result is the child's B, then C.
  std::vector<TClass> chain;
  for (TClass c = this; c != nullptr; c = c->fParent) chain.push_back(c);
  std::vector<const TPropInfo*> result;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    for (const std::string& hidden : (*it)->fHidden)
      std::erase_if(result, [&](const TPropInfo* p) { return SameName(p->Name, hidden); });
    for (const TPropInfo& prop : (*it)->fProperties) {
      auto existing = std::find_if(result.begin(), result.end(),
                                   [&](const TPropInfo* p) { return SameName(p->Name, prop.Name); });
      // A redeclared property takes over the inherited one's place, keeping the order stable.
      if (existing != result.end()) *existing = &prop;
      else result.push_back(&prop);
    }
  }
  return result;
}

const TPropInfo* TMetaClass::FindProperty(const std::string& name) const {
  for (TClass c = this; c != nullptr; c = c->fParent) {
    for (const TPropInfo& prop : c->fProperties)
      if (SameName(prop.Name, name)) return &prop;
    // Checked after the class's own properties and before its parent: a hidden name ends the
    // search, though an ancestor may still declare it.
    for (const std::string& hidden : c->fHidden)
      if (SameName(hidden, name)) return nullptr;
  }
  return nullptr;
}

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

std::vector<std::string> TMetaClass::MethodNames() const {
  std::vector<std::string> names;
  // Child classes come first, and a method redeclared along the chain is listed once for each
  // declaration.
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
  // If the factory throws, there is no object to delete yet, so this call stays outside the try
  // block.
  TObject* object = real->fFactory(owner);
  // Set before the callback and AfterConstruction, so both run on an object already marked with
  // its synthesized class.
  if (fSynthesized) object->SetSynthesizedClass(this);
  try {
    if (beforeAfterConstruction) beforeAfterConstruction(object);
    object->AfterConstruction();
  } catch (...) {
    // Until Create returns, the caller has no pointer to the object, so a failure in either step
    // must delete it here.
    delete object;
    throw;
  }
  return object;
}

TPropInfo& TMetaClass::AddProperty(TPropInfo info) {
  // Declaring a property again lifts an earlier RemoveProperty of the same name in this class.
  std::erase_if(fHidden, [&](const std::string& h) { return SameName(h, info.Name); });
  for (TPropInfo& existing : fProperties)
    if (SameName(existing.Name, info.Name)) return existing = std::move(info);
  fProperties.push_back(std::move(info));
  return fProperties.back();
}

void TMetaClass::RemoveProperty(const std::string& name) {
  std::erase_if(fProperties, [&](const TPropInfo& p) { return SameName(p.Name, name); });
  // Erasing covers only this class's own declaration; the hidden name also blocks an inherited
  // one.
  fHidden.push_back(name);
}

void TMetaClass::AddMethod(std::string name, TMethodBinder binder) {
  // Duplicates are not replaced: FindMethod returns the binder added first within a class.
  fMethods.emplace_back(std::move(name), std::move(binder));
}

// ---- Registry -----------------------------------------------------------------------

void RegisterClass(TClass cls) {
  // A later class of the same name replaces the earlier one in the registry.
  if (cls != nullptr) Registry()[cls->ClassName()] = cls;
}

void UnRegisterClass(TClass cls) {
  if (cls == nullptr) return;
  auto it = Registry().find(cls->ClassName());
  // Removes the entry only if it still belongs to cls, so a class that has since taken the name
  // stays registered.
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
  // A name already registered returns that class, real or synthesized, and parent is ignored.
  if (TClass existing = GetClass(name)) return const_cast<TMetaClass*>(existing);
  auto* meta = new TMetaClass(name, parent);
  meta->MarkSynthesized();
  RegisterClass(meta);
  return meta;
}

// ---- TObject ------------------------------------------------------------------------

TObject::~TObject() = default;

TClass TObject::StaticClass() {
  // Built once, on first use; its null parent is what ends the walks up the chain.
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
  // Binds the method found to this object; an unknown name gives an empty std::any.
  return binder ? (*binder)(this) : std::any();
}

const std::vector<TExtraProp>& TObject::ExtraProps() const {
  static const std::vector<TExtraProp> none;
  return fExtras ? *fExtras : none;
}

const TExtraProp* TObject::FindExtraProp(const std::string& name) const {
  if (!fExtras) return nullptr;
  for (const TExtraProp& p : *fExtras)
    if (SameName(p.Name, name)) return &p;
  return nullptr;
}

void TObject::SetExtraProp(const std::string& name, const Variant& value) {
  if (!fExtras) fExtras = std::make_unique<std::vector<TExtraProp>>();
  for (TExtraProp& p : *fExtras)
    if (SameName(p.Name, name)) {
      // Only the value changes; the entry keeps its position and the spelling it was first given.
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
  // An unset event and one set to an empty handler both read as "".
  return "";
}

void TObject::SetEventName(const std::string& property, const std::string& handler) {
  if (!fEventNames) fEventNames = std::make_unique<std::vector<std::pair<std::string, std::string>>>();
  for (auto& entry : *fEventNames)
    if (SameName(entry.first, property)) {
      entry.second = handler;
      return;
    }
  fEventNames->emplace_back(property, handler);
}
