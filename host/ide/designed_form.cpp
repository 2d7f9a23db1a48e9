#include "host/ide/designed_form.h"

#include <algorithm>
#include <functional>
#include <set>

#include "host/ide/class_catalogue.h"
#include "host/ide/pascal_source.h"
#include "host/ide/kept_references.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"
#include "rtl/typinfo.h"
#include "vcl/collection.h"
#include "vcl/dfm_binary.h"
#include "vcl/dfm_document.h"
#include "vcl/dfm_format.h"
#include "vcl/dfm_encoding.h"
#include "vcl/dfm_writer.h"

namespace zorv {

namespace {

thread_local TDesignedForm* tReading = nullptr;

bool SameText(const std::string& a, const std::string& b) { return SameIdent(a, b); }

// Names of the guessed classes that own the components nested in them in this file: a
// class no library or catalogue knows whose instances hold children of a name that
// appears more than once in the file (a grid's detail level under each grid).
std::set<std::string> ChildOwningGuesses(const TDfmObject& root, const TFormLoadContext& context) {
  std::map<std::string, int> uses;
  std::function<void(const TDfmObject&)> count = [&](const TDfmObject& obj) {
    for (const auto& child : obj.Children) {
      if (!child->Name.empty()) ++uses[LowerCase(child->Name)];
      // A frame's components are named in a scope of their own.
      if (child->Kind != TDfmObjectKind::Inline) count(*child);
    }
  };
  count(root);
  std::set<std::string> owning;
  std::function<void(const TDfmObject&)> find = [&](const TDfmObject& obj) {
    for (const auto& child : obj.Children) {
      TClass known = context.FindLibraryClass ? context.FindLibraryClass(child->ClassName) : nullptr;
      if (!known) known = GetClass(child->ClassName);
      bool guess = !known || IsGuessedClass(known);
      if (guess)
        for (const auto& inner : child->Children)
          if (!inner->Name.empty() && uses[LowerCase(inner->Name)] > 1) owning.insert(LowerCase(child->ClassName));
      if (child->Kind != TDfmObjectKind::Inline) find(*child);
    }
  };
  find(root);
  return owning;
}

// The top owner below which a component sits, and the dotted path from it.
std::string ReferenceText(const TComponent* target, const TComponent* root) {
  if (target == root) return root->Name();
  std::string path = target->Name();
  const TComponent* owner = target->Owner();
  while (owner != nullptr && owner != root && owner->Owner() != nullptr) {
    path = owner->Name() + "." + path;
    owner = owner->Owner();
  }
  if (owner == root) return path;
  // On another module: the module's root name first.
  return (owner ? owner->Name() : std::string()) + "." + path;
}

bool Readable(const TPropInfo& p) {
  switch (p.Kind) {
    case TPropKind::Object: return static_cast<bool>(p.GetObject) || static_cast<bool>(p.Get);
    case TPropKind::Method: return static_cast<bool>(p.GetMethod);
    case TPropKind::Collection: return false;
    default: return static_cast<bool>(p.Get);
  }
}

// The value of a property of simple value, read through the declaration at hand.
Variant SimpleValue(const TObject* obj, const TPropInfo& p) {
  if (!p.Get) throw EPropertyError("Property " + p.Name + " has no simple value");
  return p.Get(obj);
}

int64_t Ordinal(const Variant& value) {
  return value.VarType() == TVarType::varBoolean ? (value.AsBoolean() ? 1 : 0) : value.AsInt64();
}

// A property's value of simple kind as a form file writes it.
TDfmValue SimpleDfmValue(const TPropInfo& p, const Variant& value) {
  switch (p.Kind) {
    case TPropKind::Integer: {
      int32_t v = static_cast<int32_t>(Ordinal(value));
      std::string ident;
      if (p.IntIdents != nullptr && p.IntIdents->ToIdent(v, ident)) return TDfmValue::Ident(ident);
      return TDfmValue::Integer(v);
    }
    case TPropKind::Int64: return TDfmValue::Integer(Ordinal(value));
    case TPropKind::Float: return TDfmValue::FloatValue(value.AsDouble());
    case TPropKind::Boolean: return TDfmValue::Ident(value.AsBoolean() ? "True" : "False");
    case TPropKind::Enumeration: return TDfmValue::Ident(p.EnumName(static_cast<int>(Ordinal(value))));
    case TPropKind::Set: {
      unsigned mask = static_cast<unsigned>(Ordinal(value));
      std::vector<std::string> names;
      for (size_t i = 0; i < p.EnumNames.size() && i < 32; ++i)
        if (mask & (1u << i)) names.push_back(p.EnumNames[i]);
      return TDfmValue::SetOf(names);
    }
    default: return TDfmValue::Str(value.AsString());
  }
}

// skipDefault: a value at its default is not made (none is returned for it).
std::optional<TDfmValue> PlainValue(const TObject* obj, const TPropInfo& p, const TComponent* root, bool& isDefault,
                                    bool skipDefault) {
  isDefault = false;
  switch (p.Kind) {
    case TPropKind::Integer:
    case TPropKind::Int64:
    case TPropKind::Float:
    case TPropKind::Boolean:
    case TPropKind::Enumeration:
    case TPropKind::Set:
    case TPropKind::String: {
      Variant value = SimpleValue(obj, p);
      isDefault = IsDefaultPropValue(obj, p, value);
      if (isDefault && skipDefault) return std::nullopt;
      return SimpleDfmValue(p, value);
    }
    case TPropKind::Object: {
      TObject* target = p.GetObject ? p.GetObject(obj) : nullptr;
      auto* component = dynamic_cast<TComponent*>(target);
      if (component == nullptr || component->Name().empty()) {
        // A reference not resolved when read is kept as its text.
        if (const TExtraProp* kept = obj->FindExtraProp(p.Name)) return TDfmValue::Ident(kept->Value.AsString());
        isDefault = true;
        return TDfmValue::Ident("nil");
      }
      return TDfmValue::Ident(ReferenceText(component, root));
    }
    case TPropKind::Method: {
      std::string name = p.GetMethod(obj).Name;
      isDefault = name.empty();
      return TDfmValue::Ident(name.empty() ? "nil" : name);
    }
    default: return std::nullopt;
  }
}

// The value of a property as a form file writes it; none when it cannot be told (nor,
// with skipDefault, when it is at its default).
std::optional<TDfmValue> LiveValue(const TObject* obj, const TPropInfo& p, const TComponent* root, bool& isDefault,
                                   bool skipDefault = false) {
  std::optional<TDfmValue> value = PlainValue(obj, p, root, isDefault, skipDefault);
  // A property whose value follows from others is not written.
  if (value && p.Stored && !p.Stored(obj)) isDefault = true;
  return value;
}

void CollectOwned(TComponent* owner, std::vector<TComponent*>& out) {
  for (int i = 0; i < owner->ComponentCount(); ++i) {
    TComponent* c = owner->Components(i);
    out.push_back(c);
    CollectOwned(c, out);
  }
}

// Every value a form file could hold for an object, as the writer sees it: published
// properties (sub-objects' with dotted names; with collections, their items as one
// value), then the values a class writes itself (a string list's Strings), which take the
// place of a published value of the same name. isDefault: the value is not written (at its
// default, or not stored because it follows from others).
using TValueSink = std::function<void(const std::string& path, const TDfmValue& value, bool isDefault)>;

struct TCollectOptions {
  bool Collections = true;  // collections' items (a listing of values shows none)
  // Published values not written too (most values are at their default: a caller that
  // compares only what is written leaves them out). The values a class writes itself
  // are told either way, so that one not written still takes a published value's place.
  bool Defaults = true;
};

void CollectValues(const TObject* obj, const std::string& prefix, const TComponent* scope, int depth, bool stored,
                   const TCollectOptions& options, const TValueSink& sink) {
  for (const TPropInfo* p : obj->ClassType()->AllProperties()) {
    bool own = stored && !(p->Stored && !p->Stored(obj));
    if (p->OwnedObject && p->Kind == TPropKind::Object) {
      if (depth >= 2 || !p->GetObject) continue;
      if (TObject* sub = p->GetObject(obj); sub && !dynamic_cast<TComponent*>(sub))
        CollectValues(sub, prefix + p->Name + ".", scope, depth + 1, own, options, sink);
      continue;
    }
    if (!own && !options.Defaults) continue;
    if (p->Kind == TPropKind::Collection) {
      if (!options.Collections || !p->GetObject) continue;
      try {
        // Written whole, empty ones too, unless its Stored says otherwise (as the writer does).
        if (const auto* items = dynamic_cast<const TCollection*>(p->GetObject(obj)))
          sink(prefix + p->Name, DfmCollectionValue(items, scope), !own);
      } catch (const Exception&) {
      }
      continue;
    }
    if (SameText(p->Name, "Name") || !Readable(*p) || p->IsReadOnly()) continue;
    try {
      bool isDefault = false;
      std::optional<TDfmValue> v = LiveValue(obj, *p, scope, isDefault, !options.Defaults);
      if (v && (options.Defaults || !isDefault)) sink(prefix + p->Name, *v, isDefault || !own);
    } catch (const Exception&) {
    }
  }
  for (const TDfmDefinedProperty* defined : DfmDefinedProperties(obj->ClassType())) {
    if (!defined->Write) continue;
    TDfmValue value;
    bool written = false;
    try {
      written = defined->Write(obj, value);
    } catch (const Exception&) {
      continue;
    }
    sink(prefix + defined->Name, value, !written || !stored);
  }
}

// Each owned sub-object of an object (Font, AnchorSideLeft; not collections), with the
// dotted prefix of its values, as the values of sub-objects are collected.
void ForEachSubObject(const TObject* obj, const std::string& prefix, int depth,
                      const std::function<void(const TObject*, const std::string&)>& visit) {
  visit(obj, prefix);
  if (depth >= 2) return;
  for (const TPropInfo* p : obj->ClassType()->AllProperties()) {
    if (!p->OwnedObject || p->Kind != TPropKind::Object || !p->GetObject) continue;
    const TObject* sub = nullptr;
    try {
      sub = p->GetObject(obj);
    } catch (const Exception&) {
      continue;
    }
    if (sub && !dynamic_cast<const TComponent*>(sub)) ForEachSubObject(sub, prefix + p->Name + ".", depth + 1, visit);
  }
}

// The undeclared properties an object and its sub-objects keep ("~Name", "~Font.Name"),
// with their texts.
void KeptValues(const TObject* obj, const std::function<void(const std::string&, const std::string&)>& sink) {
  ForEachSubObject(obj, "", 0, [&](const TObject* holder, const std::string& prefix) {
    for (const TExtraProp& extra : holder->ExtraProps()) {
      if (DfmPropertyOf(holder->ClassType(), extra.Name)) continue;  // a declared property's own value
      sink("~" + prefix + extra.Name, extra.Value.AsString());
    }
  });
}

// The text of each value regardless of defaults, and the undeclared properties kept.
void FullValues(const TObject* obj, const std::string& prefix, const TComponent* scope, int depth,
                std::map<std::string, std::string>& out) {
  const TDfmFormat format{TDfmTextStyle::Utf8, "\n"};
  CollectValues(obj, prefix, scope, depth, true, {}, [&](const std::string& path, const TDfmValue& v, bool) {
    out[path] = FormatDfmValue(v, 0, format);
  });
  if (prefix.empty() && depth == 0)
    KeptValues(obj, [&](const std::string& path, const std::string& text) { out[path] = text; });
}

// A component that is told when a component it watches is destroyed.
class TDestroyWatcher : public TComponent {
public:
  explicit TDestroyWatcher(std::function<void(TComponent*)> onGone) : TComponent(nullptr), fOnGone(std::move(onGone)) {}
  ~TDestroyWatcher() override { fOnGone = nullptr; }

protected:
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove && fOnGone) fOnGone(component);
  }

private:
  std::function<void(TComponent*)> fOnGone;
};

// The style new text takes in a form file: its encoding and line breaks.
TDfmFormat FormatOfDocument(const TDfmDocument& doc) {
  TDfmFormat format;
  format.LineBreak = doc.LineBreak();
  format.Style = doc.Encoding() == TDfmEncoding::Ansi ? TDfmTextStyle::Ansi
                 : doc.Encoding() == TDfmEncoding::Utf8 || doc.Encoding() == TDfmEncoding::Utf8Bom
                     ? TDfmTextStyle::Utf8
                     : TDfmTextStyle::Codes;
  format.CodePage = doc.CodePage();
  return format;
}

// Puts an object's bytes into a binary form (before the byte that ends its parent's
// children); the resource header's size follows.
void InsertBinary(std::string& bytes, size_t at, const std::string& object) {
  bytes.insert(at, object);
  AdjustBinaryDfmResourceSize(bytes, static_cast<long long>(object.size()));
}

// The component's name below root: "Button1", "Frame1.Edit1"; "" for root.
std::string PathIn(const TComponent* c, const TComponent* root) {
  std::string path;
  for (; c && c != root; c = c->Owner()) path = path.empty() ? c->Name() : c->Name() + "." + path;
  return path;
}

// The form or frame whose components a component refers to by plain names.
const TComponent* ScopeOf(const TComponent* c, const TComponent* root) {
  const TComponent* scope = root;
  for (const TComponent* o = c->Owner(); o && o != root; o = o->Owner())
    if (o->Owner() == root) scope = o;
  return scope;
}

}  // namespace

TDfmReadOptions DesignReadOptions(const TDfmSyntax& syntax, const TFormLoadContext& context) {
  TDfmReadOptions options;
  options.FileName = syntax.FileName;
  options.Designing = true;
  options.CreateMissingInherited = true;
  auto findFormClass = context.FindFormClass;
  options.FindClass = [findFormClass](const std::string& name) -> TClass {
    if (findFormClass)
      if (TClass cls = findFormClass(name)) return cls;
    return ClassForFormObject(name);
  };
  options.FindLibraryClass = context.FindLibraryClass;
  options.FindGlobalComponent = context.FindGlobalComponent;
  options.IsGuessedClass = IsGuessedClass;
  if (syntax.Root) {
    std::set<std::string> owning = ChildOwningGuesses(*syntax.Root, context);
    if (!owning.empty())
      options.OwnsChildren = [owning](TClass cls) { return IsGuessedClass(cls) && owning.count(LowerCase(cls->ClassName())); };
  }
  options.ClassAdvice = [](const std::string& className) {
    return "a class catalogue (--catalogue FILE) can give " + className + " its place among the classes";
  };
  return options;
}

TDesignedForm::TDesignedForm(const std::string& fileName, TClass rootClass,
                             const std::vector<std::string>& ancestorFiles, const TFormLoadContext& context)
    : TDesignedForm(fileName, ReadDfmBytes(fileName), rootClass, ancestorFiles, context) {}

TDesignedForm::TDesignedForm(const std::string& fileName, std::string_view bytes, TClass rootClass,
                             const std::vector<std::string>& ancestorFiles, const TFormLoadContext& context)
    : fFileName(fileName) {
  fSyntax = LoadDfmSyntax(bytes, fileName);
  if (!fSyntax.Root) throw EReadError(fileName + ": the form file holds no object");
  std::vector<TDfmSyntax> ancestors;
  for (const std::string& file : ancestorFiles) ancestors.push_back(LoadDfmSyntax(ReadDfmBytes(file), file));

  // The root: an instance of the nearest library class, reporting the form's class.
  TClass real = rootClass;
  while (real && GetClass(real->ClassName()) != real) real = real->ClassParent();
  if (!real || !real->InheritsFrom(TComponent::StaticClass()) || !real->CanCreate())
    throw EReadError(fileName + ": cannot design a form of class " + rootClass->ClassName());
  auto createRoot = [&]() {
    TObject* made = real->Create(nullptr, [&](TObject* o) {
      if (o->ClassType() != rootClass) o->SetSynthesizedClass(rootClass);
      if (auto* c = dynamic_cast<TComponent*>(o)) c->SetDesigning(true);
    });
    auto* root = dynamic_cast<TComponent*>(made);
    if (!root) {
      delete made;
      throw EReadError(fileName + ": " + rootClass->ClassName() + " is not a component class");
    }
    return root;
  };
  TDesignedForm* outer = tReading;

  // The ancestors' values, each component's as the ancestors alone leave it once loaded:
  // what this form does not write. Read into a root of their own, then let go.
  std::map<std::string, std::map<std::string, std::string>> ancestorValues;
  if (!ancestors.empty()) {
    tReading = nullptr;
    TComponent* ancestorRoot = createRoot();
    try {
      std::vector<TComponent*> deferred;
      std::vector<TDfmUnresolvedReference> unresolved;
      for (const TDfmSyntax& ancestor : ancestors) {
        Read(ancestor, ancestorRoot, context, deferred, unresolved);
      }
      NotifyLoaded(deferred);
      std::vector<TComponent*> all = {ancestorRoot};
      CollectOwned(ancestorRoot, all);
      for (TComponent* c : all) FullValues(c, "", ScopeOf(c, ancestorRoot), 0, ancestorValues[PathIn(c, ancestorRoot)]);
    } catch (...) {
      tReading = outer;
      delete ancestorRoot;
      throw;
    }
    delete ancestorRoot;
  }

  fRoot = createRoot();
  tReading = this;
  try {
    std::vector<TComponent*> deferred;
    std::vector<TDfmUnresolvedReference> unresolved;
    for (const TDfmSyntax& ancestor : ancestors) Read(ancestor, fRoot, context, deferred, unresolved);
    Read(fSyntax, fRoot, context, deferred, unresolved);
    NotifyLoaded(deferred);
    for (const auto& u : unresolved)
      if (u.Reference.find('.') != std::string::npos) fPending.push_back(u);
  } catch (...) {
    tReading = outer;
    delete fRoot;
    fRoot = nullptr;
    throw;
  }
  tReading = outer;
  // What the ancestors made is inherited, with their values as the base of what is written.
  for (TComponent* c : Components()) {
    auto it = ancestorValues.find(PathIn(c, fRoot));
    if (it == ancestorValues.end()) continue;
    if (c != fRoot && !IsInherited(c)) fInherited.push_back(c);
    fAncestorValues[c] = it->second;
  }
  Map();
  MarkInheritedObjects();
  Remember();
}

TDesignedForm::~TDesignedForm() {
  // Unwatched first: what this form keeps of each component goes with it, and being told
  // of each one destroyed would cost a walk over every place for each.
  fWatcher.reset();
  delete fRoot;
}

void TDesignedForm::Watch(TComponent* component) {
  if (!fWatcher) fWatcher = std::make_unique<TDestroyWatcher>([this](TComponent* c) { Gone(c); });
  component->FreeNotification(fWatcher.get());
}

void TDesignedForm::Gone(TComponent* component) {
  for (TPlace& place : fPlaces)
    if (place.Component == component) place.Component = nullptr;
  fRead.erase(component);
  fAncestorValues.erase(component);
  std::erase(fInherited, component);
  std::erase_if(fPending, [&](const TDfmUnresolvedReference& p) { return p.Instance == component; });
}

void TDesignedForm::Read(const TDfmSyntax& syntax, TComponent* root, const TFormLoadContext& context,
                         std::vector<TComponent*>& deferred, std::vector<TDfmUnresolvedReference>& unresolved) {
  TDfmReadOptions options = DesignReadOptions(syntax, context);
  options.DeferLoaded = &deferred;
  TDfmReadResult result = ReadDfm(syntax, root, options);
  unresolved.insert(unresolved.end(), result.Unresolved.begin(), result.Unresolved.end());
}

void TDesignedForm::FrameRead(TComponent* frame) {
  TDesignedForm* form = tReading;
  if (!form || !frame) return;
  std::vector<TComponent*> inner;
  CollectOwned(frame, inner);
  for (TComponent* c : inner) {
    if (std::find(form->fInherited.begin(), form->fInherited.end(), c) != form->fInherited.end()) continue;
    form->fInherited.push_back(c);
    auto& values = form->fAncestorValues[c];
    // Written relative to the frame's own root: references inside the frame are plain names.
    FullValues(c, "", frame, 0, values);
  }
}

std::vector<TComponent*> TDesignedForm::Components() const {
  std::vector<TComponent*> all;
  if (!fRoot) return all;
  all.push_back(fRoot);
  CollectOwned(fRoot, all);
  return all;
}

bool TDesignedForm::Contains(const TComponent* component) const {
  if (!component || !fRoot) return false;
  // Compared, never followed: the component may be gone.
  std::vector<TComponent*> all = Components();
  return std::find(all.begin(), all.end(), component) != all.end();
}

// Objects the file writes `inherited`, and every object inside an `inline` frame, stand for
// components of the ancestor (or of the frame's class), found there by name, whether or not
// that form file was read: they are inherited too.
void TDesignedForm::MarkInheritedObjects() {
  std::set<const TDfmObject*> ancestral;
  std::function<void(const TDfmObject&, bool)> walk = [&](const TDfmObject& obj, bool inFrame) {
    for (const auto& child : obj.Children) {
      if (inFrame || child->Kind == TDfmObjectKind::Inherited) ancestral.insert(child.get());
      walk(*child, inFrame || child->Kind == TDfmObjectKind::Inline);
    }
  };
  walk(*fSyntax.Root, false);
  std::set<const TComponent*> known(fInherited.begin(), fInherited.end());
  for (const TPlace& place : fPlaces)
    if (place.Component != fRoot && ancestral.count(place.Object) && known.insert(place.Component).second)
      fInherited.push_back(place.Component);
}

bool TDesignedForm::IsInherited(const TComponent* component) const {
  return std::find(fInherited.begin(), fInherited.end(), component) != fInherited.end();
}

std::vector<TComponent*> TDesignedForm::InheritedNamed(const std::string& name) const {
  std::vector<TComponent*> named;
  for (TComponent* c : fInherited)
    if (SameText(c->Name(), name)) named.push_back(c);
  return named;
}

void TDesignedForm::Map() {
  fPlaces.clear();
  if (fSyntax.Root && fRoot) fPlaces = PlacesOf(*fSyntax.Root);
}

std::vector<TDesignedForm::TPlace> TDesignedForm::PlacesOf(const TDfmObject& top) const {
  std::vector<TPlace> places;
  places.push_back({&top, fRoot, ""});
  // A nested object's component is owned by the enclosing object's component when that
  // one owns its children (a frame, a grid's levels), else by the owner of the enclosing
  // one's siblings. Its place is named by its owners ("Frame1.Edit1").
  std::function<void(const TDfmObject&, TComponent*, TComponent*)> walk = [&](const TDfmObject& obj, TComponent* self,
                                                                                TComponent* scope) {
    for (const auto& child : obj.Children) {
      TComponent* c = nullptr;
      if (!child->Name.empty()) {
        if (self) c = self->FindComponent(child->Name);
        if (!c) c = scope->FindComponent(child->Name);
      }
      places.push_back({child.get(), c, c ? PathIn(c, fRoot) : child->Name});
      walk(*child, c, c && c->Owner() ? c->Owner() : scope);
    }
  };
  walk(top, fRoot, fRoot);
  std::erase_if(places, [](const TPlace& p) { return p.Component == nullptr; });
  return places;
}

void TDesignedForm::CheckReadsBack(const std::string& bytes) const {
  if (!fRoot) return;
  auto refuse = [&](const std::string& why) {
    throw EWriteError("Cannot save " + fFileName + ": the form file written would not read back to its components (" +
                      why + "); the file was left as it was");
  };
  TDfmSyntax written;
  try {
    written = LoadDfmSyntax(bytes, fFileName);
  } catch (const Exception& e) {
    refuse(e.Message());
  }
  if (!written.Root) refuse("no object");
  std::vector<TDfmObject*> objects;
  std::function<void(TDfmObject&)> all = [&](TDfmObject& obj) {
    objects.push_back(&obj);
    for (const auto& child : obj.Children) all(*child);
  };
  all(*written.Root);
  std::vector<TPlace> places = PlacesOf(*written.Root);
  std::map<const TComponent*, int> times;
  for (const TPlace& place : places) ++times[place.Component];
  for (const TDfmObject* obj : objects) {
    if (obj == written.Root.get() || obj->Name.empty()) continue;
    auto placed = std::find_if(places.begin(), places.end(), [&](const TPlace& p) { return p.Object == obj; });
    if (placed == places.end()) refuse("an object " + obj->Name + " that is no component of the form");
    if (times[placed->Component] > 1) refuse("two objects for " + placed->Path);
    if (!SameText(obj->ClassName, placed->Component->ClassName()))
      refuse(placed->Path + " of class " + obj->ClassName + " instead of " + placed->Component->ClassName());
  }
  for (TComponent* c : Components())
    if (c != fRoot && !c->Name().empty() && !IsInherited(c) && !times.count(c))
      refuse("no object for " + PathIn(c, fRoot));
}

const std::map<std::string, std::string>* TDesignedForm::AncestorValuesOf(const TComponent* component) const {
  auto ancestor = fAncestorValues.find(component);
  return ancestor == fAncestorValues.end() ? nullptr : &ancestor->second;
}

void TDesignedForm::CollectWritten(TComponent* component, bool writtenOnly, const TWrittenSink& sink) const {
  const TDfmFormat format{TDfmTextStyle::Utf8, "\n"};
  const std::map<std::string, std::string>* base = AncestorValuesOf(component);
  // A component inside a frame refers to its fellows by plain names.
  const TComponent* scope = fRoot;
  for (const TComponent* o = component->Owner(); o && o != fRoot; o = o->Owner())
    if (o->Owner() == fRoot) scope = o;
  TCollectOptions options;
  // Against an ancestor, a value at its default may still be written (the ancestor's differs).
  options.Defaults = !writtenOnly || base != nullptr;
  CollectValues(component, "", scope, 0, true, options,
                [&](const std::string& path, const TDfmValue& v, bool isDefault) {
                  // What is written: against the ancestor's text where it has one, else what is not at
                  // its default. The text is made only where it is compared or written.
                  std::optional<std::string> text;
                  auto it = base ? base->find(path) : std::map<std::string, std::string>::const_iterator();
                  if (base && it != base->end()) {
                    text = FormatDfmValue(v, 0, format);
                    if (*text == it->second) text.reset();
                  } else if (!isDefault) {
                    text = FormatDfmValue(v, 0, format);
                  }
                  sink(path, std::move(text), v, false);
                });
  KeptValues(component, [&](const std::string& path, const std::string& text) {
    // Against the ancestor's too: the same text the ancestor keeps is not written. The
    // value carries the text either way.
    auto it = base ? base->find(path) : std::map<std::string, std::string>::const_iterator();
    const bool inherited = base && it != base->end() && it->second == text;
    sink(path, inherited ? std::nullopt : std::optional<std::string>(text), TDfmValue::Str(text), true);
  });
}

TDesignedForm::TWrittenMap TDesignedForm::Written(TComponent* component) const {
  TWrittenMap out;
  CollectWritten(component, false,
                 [&](const std::string& path, std::optional<std::string> text, const TDfmValue& value, bool verbatim) {
                   TWritten w;
                   w.Text = std::move(text);
                   w.Value = value;
                   w.Verbatim = verbatim;
                   out[path] = std::move(w);
                 });
  return out;
}

TDesignedForm::TTextMap TDesignedForm::WrittenTexts(TComponent* component) const {
  TTextMap out;
  CollectWritten(component, true,
                 [&](const std::string& path, std::optional<std::string> text, const TDfmValue&, bool) {
                   if (text) out[path] = std::move(*text);
                   else out.erase(path);
                 });
  return out;
}

// The full text of a value written (a kept one's text as it is).
std::string TDesignedForm::FullText(const TWritten& w) {
  if (w.Verbatim) return w.Value.Text;
  return FormatDfmValue(w.Value, 0, TDfmFormat{TDfmTextStyle::Utf8, "\n"});
}

void TDesignedForm::Remember() {
  for (TComponent* c : Components()) Watch(c);
  fRead.clear();
  for (const TPlace& place : fPlaces) {
    TSnapshot& snap = fRead[place.Component] = {WrittenTexts(place.Component), place.Component->Name(), {}, {}};
    std::set<std::string> lines;
    for (const TDfmProperty& p : place.Object->Properties) lines.insert(UpperCase(p.Name));
    auto hasLine = [&](const std::string& path) {
      return lines.count(UpperCase(path[0] == '~' ? path.substr(1) : path)) != 0;
    };
    // A reference written with no line in the file (a page control's first page as its
    // active one) is the component's own doing: its target's renames never write it.
    for (const auto& [path, text] : snap.Props) {
      if (path[0] == '~' || path.find('.') != std::string::npos || hasLine(path)) continue;
      if (const TPropInfo* p = GetPropInfo(place.Component, path);
          p && p->Kind == TPropKind::Object && !p->OwnedObject && p->GetObject)
        try {
          snap.Implicit[path] = p->GetObject(place.Component);
        } catch (const Exception&) {
        }
    }
    // A line the file has with the ancestor's value: it follows when the two change together.
    if (AncestorValuesOf(place.Component))
      for (const auto& [path, w] : Written(place.Component))
        if (!w.Text && hasLine(path)) snap.Shadow[path] = FullText(w);
  }
  // Inherited components the file does not mention: what they were when read, so that
  // only a change made since gives them an object of their own.
  for (TComponent* c : Components())
    if (IsInherited(c) && !fRead.count(c)) fRead[c] = {WrittenTexts(c), c->Name(), {}, {}};
}

void TDesignedForm::ResolvePending(const TFormLoadContext& context) {
  if (!context.FindGlobalComponent) return;
  std::vector<TComponent*> all = Components();
  for (auto it = fPending.begin(); it != fPending.end();) {
    auto* holder = dynamic_cast<TComponent*>(it->Instance);
    bool live = holder && std::find(all.begin(), all.end(), holder) != all.end();
    size_t dot = it->Reference.find('.');
    TComponent* target =
        live ? context.FindGlobalComponent(it->Reference.substr(0, dot), it->Reference.substr(dot + 1)) : nullptr;
    if (!live) {
      it = fPending.erase(it);
      continue;
    }
    // Set to another component since: that value stands, the kept text goes.
    if (const TPropInfo* p = GetPropInfo(holder, it->Property); p && p->GetObject && p->GetObject(holder)) {
      holder->RemoveExtraProp(it->Property);
      it = fPending.erase(it);
      continue;
    }
    if (!target) {
      ++it;
      continue;
    }
    const TExtraProp* kept = holder->FindExtraProp(it->Property);
    if (!kept || !SameText(kept->Value.AsString(), it->Reference)) {
      it = fPending.erase(it);  // changed since: leave it alone
      continue;
    }
    try {
      SetObjectProp(holder, it->Property, target);
    } catch (const Exception&) {
      ++it;
      continue;
    }
    holder->RemoveExtraProp(it->Property);  // written the same: DM.Name either way
    it = fPending.erase(it);
  }
}

void TDesignedForm::AncestorRenamed(const TComponent* scope,
                                    const std::vector<std::pair<std::string, std::string>>& renames) {
  const std::vector<TComponent*> components = Components();
  const std::set<const TComponent*> live(components.begin(), components.end());
  for (auto& [component, values] : fAncestorValues) {
    if (!live.count(component)) continue;  // gone since
    bool inside = false;
    for (const TComponent* c = component; c && !inside; c = c->Owner()) inside = c == scope;
    if (!inside) continue;
    for (auto& [path, text] : values)
      for (const auto& [from, to] : renames) {
        if (SameText(text, from)) text = to;
        else if (SameText(text, scope->Name() + "." + from)) text = scope->Name() + "." + to;
      }
  }
}

void TDesignedForm::Unlink(const TDesignedForm& closing) {
  if (!fRoot || !closing.Root()) return;
  for (TComponent* c : Components())
    for (const TPropInfo* p : c->ClassType()->AllProperties()) {
      if (p->Kind != TPropKind::Object || p->OwnedObject || !p->GetObject || !p->SetObject) continue;
      try {
        auto* target = dynamic_cast<TComponent*>(p->GetObject(c));
        if (!target || !closing.Contains(target)) continue;
        std::string text = ReferenceText(target, ScopeOf(c, fRoot));
        p->SetObject(c, nullptr);
        c->SetExtraProp(p->Name, Variant(text));
        TDfmUnresolvedReference pending;
        pending.Instance = c;
        pending.Property = p->Name;
        pending.Reference = text;
        fPending.push_back(pending);
      } catch (const Exception&) {
      }
    }
}

bool TDesignedForm::RefersTo(const TComponent* target) const {
  for (TComponent* c : Components())
    for (const TPropInfo* p : c->ClassType()->AllProperties())
      if (p->Kind == TPropKind::Object && !p->OwnedObject && p->GetObject) {
        try {
          if (p->GetObject(c) == target) return true;
        } catch (const Exception&) {
        }
      }
  return false;
}

TKeptScan TDesignedForm::KeptReferencesTo(const std::set<const TComponent*>& targets, const std::string& oldName,
                                          const std::string& newName, const TFindGlobalComponent& findGlobal,
                                          const std::vector<TComponent*>* keeping) const {
  return FindKeptReferences(fRoot, keeping ? *keeping : Components(), targets, oldName, newName, findGlobal);
}

bool TDesignedForm::ApplyKeptRenames(const std::vector<TKeptRename>& renames) {
  for (const TKeptRename& r : renames) {
    r.Holder->SetExtraProp(r.Property, Variant(r.NewText));
    for (auto& pending : fPending)
      if (pending.Instance == r.Holder && SameText(pending.Property, r.Property)) pending.Reference = r.NewText;
  }
  return !renames.empty();
}

TDesignedForm::TValuesBefore TDesignedForm::InheritedValuesMentioning(const std::string& name) const {
  TValuesBefore before;
  for (const auto& [component, values] : fAncestorValues) {
    bool mentions =
        std::any_of(values.begin(), values.end(), [&](const auto& v) { return MentionsName(v.second, name); });
    if (!mentions) continue;
    auto* c = const_cast<TComponent*>(component);
    FullValues(c, "", ScopeOf(c, fRoot), 0, before[component]);
  }
  return before;
}

void TDesignedForm::AncestorValuesFollow(const TValuesBefore& before) {
  for (const auto& [component, was] : before) {
    auto base = fAncestorValues.find(component);
    if (base == fAncestorValues.end()) continue;  // gone since
    std::map<std::string, std::string> now;
    auto* c = const_cast<TComponent*>(component);
    FullValues(c, "", ScopeOf(c, fRoot), 0, now);
    for (auto& [path, text] : base->second) {
      auto then = was.find(path);
      auto is = now.find(path);
      if (then != was.end() && is != now.end() && then->second == text && is->second != text) text = is->second;
    }
  }
}

std::set<std::string> TDesignedForm::TextReferenceModules() const {
  std::set<std::string> modules = KeptReferenceModules(Components());
  for (const auto& pending : fPending)
    if (size_t dot = pending.Reference.find('.'); dot != std::string::npos)
      modules.insert(UpperCase(pending.Reference.substr(0, dot)));
  return modules;
}

TDfmDocument TDesignedForm::Document(const std::string& bytes) const {
  TDfmDocument doc(bytes, fFileName);
  std::vector<std::string> frames;
  for (TComponent* c : Components())
    if (c != fRoot && c->HasState(csInline)) frames.push_back(PathIn(c, fRoot));
  doc.SetFrameInstances(frames);
  return doc;
}

std::string TDesignedForm::Bytes() const {
  TDfmDocument doc = Document(fSyntax.Source);
  std::vector<TComponent*> live = Components();
  std::vector<std::pair<std::string, std::string>> renames;
  std::vector<std::string> gone;
  for (const TPlace& place : fPlaces) {
    TComponent* comp = place.Component;
    if (!comp) {
      // Deleted from the form: its object goes (an ancestor's component cannot be deleted).
      if (place.Object->Kind == TDfmObjectKind::Object && !place.Path.empty()) gone.push_back(place.Path);
      continue;
    }
    auto snap = fRead.find(comp);
    if (snap == fRead.end()) continue;
    TWrittenMap now = Written(comp);
    std::vector<std::string> paths;
    for (const auto& [path, w] : now) paths.push_back(path);
    for (const auto& [path, w] : snap->second.Props)
      if (!now.count(path)) paths.push_back(path);
    for (const std::string& path : paths) {
      auto was = snap->second.Props.find(path);
      auto is = now.find(path);
      std::optional<std::string> before =
          was == snap->second.Props.end() ? std::nullopt : std::optional<std::string>(was->second);
      std::optional<std::string> after = is == now.end() ? std::nullopt : is->second.Text;
      bool verbatim = path[0] == '~';
      std::string name = verbatim ? path.substr(1) : path;
      if (before == after) {
        // Both the ancestor's: a line the file has follows the two.
        auto shadow = snap->second.Shadow.find(path);
        if (!after && is != now.end() && shadow != snap->second.Shadow.end()) {
          std::string full = FullText(is->second);
          if (full != shadow->second)
            doc.SetProperty(place.Path, name, verbatim ? ParseDfmValue(full, fFileName) : is->second.Value);
        }
        continue;
      }
      if (auto implicit = snap->second.Implicit.find(path);
          implicit != snap->second.Implicit.end() && before && after) {
        const TPropInfo* p = GetPropInfo(comp, path);
        TObject* target = nullptr;
        try {
          target = p && p->GetObject ? p->GetObject(comp) : nullptr;
        } catch (const Exception&) {
        }
        if (target && target == implicit->second) continue;  // its target renamed: still no line
      }
      if (!after) {
        // An undeclared property resolved into a declared one is not a removal.
        if (verbatim && now.count(name) && now.at(name).Text) continue;
        doc.RemoveProperty(place.Path, name);
      } else if (verbatim) {
        doc.SetProperty(place.Path, name, ParseDfmValue(*after, fFileName));
      } else {
        doc.SetProperty(place.Path, name, is->second.Value);
      }
    }
    if (comp != fRoot && comp->Name() != snap->second.Name && !place.Object->Name.empty())
      renames.emplace_back(place.Path, comp->Name());
  }
  // Names last: the edits above find the objects by the names they were read with. The
  // name bytes are replaced directly: an inherited object is renamed too when its
  // ancestor's component was (the edit model refuses those, as a user's edit).
  std::vector<std::pair<TDfmRange, std::string>> edits;
  const std::string& edited = doc.Text();
  std::vector<TDfmRange> removed;
  for (const std::string& path : gone)
    if (const TDfmObject* obj = doc.FindObject(path)) removed.push_back(doc.ObjectSpan(*obj));
  auto inRemoved = [&](const TDfmRange& r) {
    return std::any_of(removed.begin(), removed.end(), [&](const TDfmRange& g) {
      return r.Begin >= g.Begin && r.End <= g.End && !(r.Begin == g.Begin && r.End == g.End);
    });
  };
  for (const TDfmRange& r : removed)
    if (!inRemoved(r)) edits.emplace_back(r, "");
  for (const auto& [path, newName] : renames)
    if (const TDfmObject* obj = doc.FindObject(path))
      if (!inRemoved(obj->NameRange)) edits.emplace_back(obj->NameRange, doc.NameBytes(newName));
  if (edits.empty()) return WithInheritedChanges(doc);
  std::sort(edits.begin(), edits.end(), [](const auto& a, const auto& b) { return a.first.Begin > b.first.Begin; });
  std::string text = edited;
  for (const auto& [range, replacement] : edits) text.replace(range.Begin, range.Length(), replacement);
  if (doc.Binary())
    AdjustBinaryDfmResourceSize(text, static_cast<long long>(text.size()) - static_cast<long long>(edited.size()));
  return WithInheritedChanges(Document(text));
}

// Components from the ancestor that this form file does not mention yet but whose
// values now differ from the ancestor's get an `inherited` object of their own, inside
// the object of their parent, so that the change is not lost.
std::string TDesignedForm::WithInheritedChanges(const TDfmDocument& edited) const {
  std::string text = edited.Text();
  std::vector<const TComponent*> placed;
  for (const TPlace& place : fPlaces) placed.push_back(place.Component);
  auto pathOf = [&](const TComponent* c) -> std::optional<std::string> {
    if (c == fRoot) return std::string();
    for (const TPlace& place : fPlaces)
      if (place.Component == c) return place.Path.empty() ? std::nullopt : std::optional<std::string>(place.Path);
    return std::nullopt;
  };
  std::vector<TComponent*> live = Components();
  for (TComponent* comp : fInherited) {
    if (std::find(placed.begin(), placed.end(), comp) != placed.end()) continue;
    if (std::find(live.begin(), live.end(), comp) == live.end() || comp->Name().empty()) continue;
    TWrittenMap now = Written(comp);
    auto snap = fRead.find(comp);
    if (snap != fRead.end()) {
      bool changed = false;
      // A value not written then nor now is no change, whether it could be told then or not.
      for (const auto& [path, w] : now) {
        auto was = snap->second.Props.find(path);
        std::optional<std::string> before =
            was == snap->second.Props.end() ? std::nullopt : std::optional<std::string>(was->second);
        if (before != w.Text) changed = true;
      }
      if (!changed) continue;
    }
    std::vector<std::pair<std::string, const TDfmValue*>> lines;
    for (const auto& [path, w] : now)
      if (w.Text && !w.Verbatim) lines.emplace_back(path, &w.Value);
    if (lines.empty()) continue;
    TComponent* parent = comp->GetParentComponent();
    if (!parent || !Contains(parent)) parent = comp->Owner();
    std::optional<std::string> parentPath = pathOf(parent);
    if (!parentPath) continue;  // its parent has no object here either
    TDfmDocument doc = Document(text);
    const TDfmObject* holder = doc.FindObject(*parentPath);
    if (!holder) continue;
    if (doc.Binary()) {
      TDfmObject object;
      object.Kind = TDfmObjectKind::Inherited;
      object.Name = comp->Name();
      object.ClassName = comp->ClassName();
      for (const auto& [path, value] : lines) object.Properties.push_back({path, {}, 0, *value});
      InsertBinary(text, holder->EndRange.Begin, WriteBinaryDfmObject(object, doc.Syntax()));
      continue;
    }
    const TDfmFormat format = FormatOfDocument(doc);
    size_t endAt = holder->EndRange.Begin;
    size_t lineStart = text.rfind('\n', endAt == 0 ? 0 : endAt - 1);
    lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
    int indent = static_cast<int>(endAt - lineStart) + 2;
    std::string block = std::string(static_cast<size_t>(indent), ' ') + "inherited " + FormatDfmName(comp->Name(), format) +
                        ": " + comp->ClassName() + format.LineBreak;
    for (const auto& [path, value] : lines) block += FormatDfmProperty(path, *value, indent + 2, format);
    block += std::string(static_cast<size_t>(indent), ' ') + "end" + format.LineBreak;
    text.insert(lineStart, block);
  }
  // Components put on the form since it was read are written as the writer writes them,
  // inside the object of their parent (those on a new parent come with it).
  std::vector<TComponent*> added;
  for (TComponent* comp : live)
    if (comp != fRoot && !comp->Name().empty() && !IsInherited(comp) && !fRead.count(comp) &&
        std::find(placed.begin(), placed.end(), comp) == placed.end())
      added.push_back(comp);
  if (added.empty()) return text;
  std::unique_ptr<TDfmObject> built = BuildDfmObject(fRoot);
  std::function<const TDfmObject*(const TDfmObject&, const TComponent*)> findBuilt =
      [&](const TDfmObject& obj, const TComponent* comp) -> const TDfmObject* {
    for (const auto& child : obj.Children) {
      if (SameText(child->Name, comp->Name()) && (comp->Owner() == fRoot) == (child->Kind != TDfmObjectKind::Inherited))
        return child.get();
      // A frame's inner objects are searched for components of that frame only.
      if (child->Kind == TDfmObjectKind::Inline && comp->Owner() == fRoot) continue;
      if (const TDfmObject* found = findBuilt(*child, comp)) return found;
    }
    return nullptr;
  };
  for (TComponent* comp : added) {
    TComponent* parent = comp->GetParentComponent();
    if (!parent || !Contains(parent)) parent = comp->Owner();
    if (std::find(added.begin(), added.end(), parent) != added.end()) continue;  // written with its parent
    std::optional<std::string> parentPath = pathOf(parent);
    const TDfmObject* object = findBuilt(*built, comp);
    if (!parentPath || !object) continue;
    TDfmDocument doc = Document(text);
    const TDfmObject* holder = doc.FindObject(*parentPath);
    if (!holder) continue;
    if (doc.Binary()) {
      InsertBinary(text, holder->EndRange.Begin, WriteBinaryDfmObject(*object, doc.Syntax()));
      continue;
    }
    size_t endAt = holder->EndRange.Begin;
    size_t lineStart = text.rfind('\n', endAt == 0 ? 0 : endAt - 1);
    lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
    int indent = static_cast<int>(endAt - lineStart) + 2;
    text.insert(lineStart, FormatDfmObject(*object, FormatOfDocument(doc), indent));
  }
  return text;
}

void TDesignedForm::Saved(const std::string& bytes) {
  TDfmSyntax syntax = LoadDfmSyntax(bytes, fFileName);
  fSyntax = std::move(syntax);
  Map();
  Remember();
}

namespace {

// An undeclared property's value listed as the others are: its form-file text written
// anew, so that it shows the same read from a text form (whose text, as written, has the
// file's own layout and line breaks) and from a binary one.
std::string ShownKept(const TExtraProp& kept, const TDfmFormat& format) {
  const std::string text = kept.Value.AsString();
  try {
    return FormatDfmValue(ParseDfmValue(text), 0, format);
  } catch (const Exception&) {
    return text;
  }
}

}  // namespace

std::vector<std::pair<std::string, std::string>> NonDefaultValues(const TComponent* component,
                                                                  const TComponent* root) {
  std::vector<std::pair<std::string, std::string>> out;
  const TDfmFormat format{TDfmTextStyle::Utf8, "\n"};
  // One line a value: a collection's items are many values, so they are left out.
  TCollectOptions options;
  options.Collections = false;
  CollectValues(component, "", root, 0, true, options,
                [&](const std::string& path, const TDfmValue& v, bool isDefault) {
                  // A value its class writes itself comes after the published one it takes
                  // the place of (a picture's Data, binary data in the form file, over its
                  // string property): listed once, as the form file has it.
                  auto same = std::find_if(out.begin(), out.end(), [&](const auto& e) { return e.first == path; });
                  if (same == out.end()) {
                    if (!isDefault) out.emplace_back(path, FormatDfmValue(v, 0, format));
                  } else if (isDefault) {
                    out.erase(same);
                  } else {
                    same->second = FormatDfmValue(v, 0, format);
                  }
                });
  for (const TExtraProp& extra : component->ExtraProps())
    if (!DfmPropertyOf(component->ClassType(), extra.Name)) out.emplace_back(extra.Name, ShownKept(extra, format));
  return out;
}

Variant KeptValue(const TExtraProp& kept) {
  std::string text = kept.Value.AsString();
  try {
    TDfmValue v = ParseDfmValue(text);
    switch (v.Kind) {
      case TDfmValueKind::String: return Variant(v.Text);
      case TDfmValueKind::Integer: return Variant(static_cast<int64_t>(v.Int));
      case TDfmValueKind::Float: return Variant(v.Float);
      case TDfmValueKind::Identifier:
        if (v.IsIdent("True")) return Variant(true);
        if (v.IsIdent("False")) return Variant(false);
        return Variant(v.Text);
      default: break;
    }
  } catch (const Exception&) {
  }
  return Variant(text);
}

std::string KeptText(const Variant& value) {
  const TDfmFormat format{TDfmTextStyle::Utf8, "\n"};
  switch (value.VarType()) {
    case TVarType::varBoolean: return value.AsBoolean() ? "True" : "False";
    case TVarType::varInteger:
    case TVarType::varInt64: return std::to_string(value.AsInt64());
    case TVarType::varDouble: return FormatDfmFloat(value.AsDouble());
    default: return FormatDfmValue(TDfmValue::Str(value.AsString()), 0, format);
  }
}

}  // namespace zorv
