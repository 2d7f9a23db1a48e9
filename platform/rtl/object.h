// TObject and its metaclass TClass: class names, ancestry, published properties and
// methods, factories and the class registry. Properties by name are in typinfo.h.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "rtl/variant.h"

class TObject;
class TMetaClass;
using TClass = const TMetaClass*;

// The platform's plain event: a handler told which object fired it.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// Kinds of published properties.
enum class TPropKind {
  Integer,      // 32-bit integer (also shortcut codes, colours held as numbers)
  Int64,
  Float,
  Boolean,
  Enumeration,  // value is the ordinal; EnumNames gives the identifiers
  Set,          // value is a bit mask over EnumNames
  String,
  Object,       // a reference to another object (a component) or an owned sub-object
  Method,       // an event
  Collection,   // an owned collection of items
};

// An event value: the object whose method is bound, the method's name and the handler
// itself (a std::function of the event's signature, type-erased).
struct TMethodRef {
  TObject* Data = nullptr;
  std::string Name;
  std::any Code;
  bool Assigned() const { return Code.has_value() || !Name.empty(); }
};

// Identifiers an integer property's values may be written as (colours, cursors,
// character sets): both directions, false when the value or the identifier has none.
struct TIntIdentMap {
  bool (*ToIdent)(int value, std::string& ident);
  bool (*FromIdent)(const std::string& ident, int& value);
};

struct TPropInfo {
  std::string Name;
  TPropKind Kind = TPropKind::Integer;
  // Object and Collection kinds: the declared class. An owned sub-object (Font, Items)
  // is read and written through its own properties; a reference is set by SetObject.
  // Resolved on use: classes may refer to themselves or to classes not yet built.
  TClass (*PropClassOf)() = nullptr;
  bool OwnedObject = false;
  // Enumeration and Set kinds: the identifiers, ordinal order.
  std::vector<std::string> EnumNames;
  // The value not written to a form file. Empty: always written.
  Variant Default;
  std::function<Variant(const TObject*)> Get;
  std::function<void(TObject*, const Variant&)> Set;
  std::function<TObject*(const TObject*)> GetObject;
  std::function<void(TObject*, TObject*)> SetObject;
  std::function<TMethodRef(const TObject*)> GetMethod;
  std::function<void(TObject*, const TMethodRef&)> SetMethod;
  // Integer kind: the identifiers of its values (clRed, crHandPoint ...), or null.
  const TIntIdentMap* IntIdents = nullptr;
  // When set and false for an object, the property is not written (its value follows
  // from others: a control's Font while it takes its parent's, Font.Size beside Height).
  std::function<bool(const TObject*)> Stored;

  TClass PropClass() const { return PropClassOf ? PropClassOf() : nullptr; }
  bool IsReadOnly() const;
  // Enumeration name of an ordinal, or the ordinal of a name (case-insensitive; -1 when unknown).
  std::string EnumName(int ordinal) const;
  int EnumValue(const std::string& name) const;
};

using TObjectFactory = std::function<TObject*(TObject* owner)>;
// Assigns a component to a published field of its root (a form's `TButton* bbtn_Ok`).
using TFieldSetter = std::function<void(TObject* root, TObject* value)>;
// Reads a published field of a root (null when it holds nothing).
using TFieldGetter = std::function<TObject*(const TObject* root)>;
struct TPublishedField {
  std::string Name;
  TFieldSetter Set;
  TFieldGetter Get;
};
// Binds a published method of an instance: returns the handler as a std::function.
using TMethodBinder = std::function<std::any(TObject* instance)>;

class TMetaClass {
public:
  TMetaClass(std::string name, TClass parent);

  const std::string& ClassName() const { return fName; }
  TClass ClassParent() const { return fParent; }
  bool InheritsFrom(TClass ancestor) const;
  // Synthesized: a class without a C++ type of its own; instances are objects of the
  // nearest real ancestor reporting this class.
  bool IsSynthesized() const { return fSynthesized; }
  TClass RealClass() const;

  // Properties declared by this class only, in declaration order.
  const std::vector<TPropInfo>& OwnProperties() const { return fProperties; }
  // Every published property, ancestors first; a redeclared name appears once, at the
  // position of its first declaration, with the most derived declaration.
  std::vector<const TPropInfo*> AllProperties() const;
  // Finds a published property by name (case-insensitive), most derived first.
  const TPropInfo* FindProperty(const std::string& name) const;

  const TMethodBinder* FindMethod(const std::string& name) const;
  // Published fields (components a form's class names), by name, ancestors included.
  const TFieldSetter* FindField(const std::string& name) const;
  void AddField(std::string name, TFieldSetter setter, TFieldGetter getter = nullptr);
  // Fields declared by this class only, in declaration order.
  const std::vector<TPublishedField>& OwnFields() const { return fFields; }
  std::vector<std::string> MethodNames() const;

  // Creates an instance and runs its AfterConstruction; owner is passed to the
  // constructor of components. Raises EInvalidOperation for a class that cannot be
  // instantiated.
  TObject* Create(TObject* owner = nullptr) const;
  // The same, calling beforeAfterConstruction with the new object once its C++
  // constructor has run and before AfterConstruction (Application->CreateForm stores
  // the form in its variable there, before the form's resource and OnCreate run).
  TObject* Create(TObject* owner, const std::function<void(TObject*)>& beforeAfterConstruction) const;
  bool CanCreate() const;

  // Building the class (done once, when it is described or synthesized).
  TPropInfo& AddProperty(TPropInfo info);
  void RemoveProperty(const std::string& name);  // un-publishes an inherited property
  void AddMethod(std::string name, TMethodBinder binder);
  void SetFactory(TObjectFactory factory) { fFactory = std::move(factory); }
  void MarkSynthesized() { fSynthesized = true; }

private:
  struct TPropertyTable;
  // Every published property, worked out on first use and kept until any class learns or
  // hides a property (so a change to an ancestor reaches its descendants).
  const TPropertyTable& Properties() const;

  std::string fName;
  TClass fParent;
  bool fSynthesized = false;
  std::vector<TPropInfo> fProperties;
  mutable std::shared_ptr<const TPropertyTable> fTable;
  std::vector<std::string> fHidden;
  std::vector<std::pair<std::string, TMethodBinder>> fMethods;
  std::vector<TPublishedField> fFields;
  TObjectFactory fFactory;
};

// Class registry (names compared without regard to case).
void RegisterClass(TClass cls);
void UnRegisterClass(TClass cls);
TClass GetClass(const std::string& name);   // null when unknown
TClass FindClass(const std::string& name);  // raises EClassNotFound when unknown
// Every registered class, by name.
std::vector<TClass> RegisteredClasses();
// Creates (and registers) a class with no C++ type of its own; returns the existing
// class when one of that name is registered.
TMetaClass* SynthesizeClass(const std::string& name, TClass parent);

// A property that no class declares, kept with the object as read from a form file.
struct TExtraProp {
  std::string Name;
  Variant Value;
};

class TObject {
public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject();

  static TClass StaticClass();
  // Runs once the most derived constructor has finished (forms load their resources
  // and fire OnCreate here). TMetaClass::Create and New<T> call it.
  virtual void AfterConstruction() {}
  // Runs before the destructors while the whole object is still alive (forms fire
  // OnDestroy here). Free, FreeAndNil and owners destroying what they own call it.
  virtual void BeforeDestruction() {}
  // The class of the object: its synthesized class when it has one.
  TClass ClassType() const { return fSynthesizedClass ? fSynthesizedClass : RealClassType(); }
  std::string ClassName() const;
  bool InheritsFrom(TClass ancestor) const;
  bool InheritsFrom(const std::string& className) const;

  // Published method of this object's class (and ancestors) by name, bound to this object.
  std::any MethodAddress(const std::string& name);

  void SetSynthesizedClass(TClass cls) { fSynthesizedClass = cls; }

  // Properties a form file gave that no class declares.
  const std::vector<TExtraProp>& ExtraProps() const;
  const TExtraProp* FindExtraProp(const std::string& name) const;
  void SetExtraProp(const std::string& name, const Variant& value);
  bool RemoveExtraProp(const std::string& name);

  // The handler name an event property was set to (kept for writing form files and for
  // designed forms, whose handlers have no code here).
  std::string EventName(const std::string& property) const;
  void SetEventName(const std::string& property, const std::string& handler);

protected:
  virtual TClass RealClassType() const { return StaticClass(); }

private:
  TClass fSynthesizedClass = nullptr;
  std::unique_ptr<std::vector<TExtraProp>> fExtras;
  std::unique_ptr<std::vector<std::pair<std::string, std::string>>> fEventNames;
};

// "is": the object is not null and of that class or a descendant.
template <class T>
bool Is(const TObject* object) {
  return object != nullptr && object->InheritsFrom(T::StaticClass());
}
// "as" for objects: null stays null; another class raises EInvalidCast.
template <class T>
T* As(TObject* object);

// Constructs an object and runs its AfterConstruction, as the platform's constructors do.
template <class T, class... Args>
T* New(Args&&... args) {
  T* object = new T(std::forward<Args>(args)...);
  try {
    object->AfterConstruction();
  } catch (...) {
    delete object;
    throw;
  }
  return object;
}

template <class T>
void FreeAndNil(T*& object) {
  T* doomed = object;
  object = nullptr;
  if constexpr (std::is_base_of_v<TObject, T>)
    if (doomed != nullptr) doomed->BeforeDestruction();
  delete doomed;
}

// ---- Describing a class -----------------------------------------------------------

// Declares the metaclass plumbing inside a class body.
#define RTL_DECLARE_CLASS(Self, Parent)                         \
public:                                                         \
  using inherited = Parent;                                     \
  using ThisClass = Self;                                       \
  static TClass StaticClass();                                  \
                                                                \
protected:                                                      \
  TClass RealClassType() const override { return StaticClass(); } \
                                                                \
private:                                                        \
  friend class TClassBuilder<Self>;                             \
  static void DescribeClass(TClassBuilder<Self>& b);            \
                                                                \
public:

// Defines the metaclass in a .cpp and registers it at load; the block that follows
// is the body of DescribeClass, which publishes properties and methods through b.
#define RTL_IMPLEMENT_CLASS(Self)                                                      \
  TClass Self::StaticClass() {                                                        \
    static TMetaClass* meta = TClassBuilder<Self>::Build(#Self, &Self::DescribeClass); \
    return meta;                                                                      \
  }                                                                                   \
  [[maybe_unused]] static const bool Self##_registered = (RegisterClass(Self::StaticClass()), true);   \
  void Self::DescribeClass([[maybe_unused]] TClassBuilder<Self>& b)

template <class T>
class TClassBuilder {
public:
  static TMetaClass* Build(const char* name, void (*describe)(TClassBuilder<T>&));

  explicit TClassBuilder(TMetaClass& meta) : fMeta(meta) {}
  TMetaClass& Meta() { return fMeta; }

  // Plain properties through a getter and a setter of the class (setter may be null).
  template <class V>
  TPropInfo& Property(const std::string& name, V (T::*getter)() const, void (T::*setter)(V),
                      Variant defaultValue = Variant());
  template <class V>
  TPropInfo& Property(const std::string& name, V (T::*getter)() const, void (T::*setter)(const V&),
                      Variant defaultValue = Variant());
  // A property over a data member.
  template <class V>
  TPropInfo& Field(const std::string& name, V T::*member, Variant defaultValue = Variant());
  // An enumeration (or Boolean-like) property whose C++ type is an enum.
  template <class E>
  TPropInfo& Enum(const std::string& name, E (T::*getter)() const, void (T::*setter)(E),
                  std::vector<std::string> names, E defaultValue);
  // A set property held as a bit mask of the enum's ordinals.
  TPropInfo& Set(const std::string& name, unsigned (T::*getter)() const, void (T::*setter)(unsigned),
                 std::vector<std::string> names, unsigned defaultMask);
  // A reference to another object of class C (FocusControl, DataSource ...).
  template <class C>
  TPropInfo& Reference(const std::string& name, C* (T::*getter)() const, void (T::*setter)(C*));
  // An owned sub-object (Font, Items, Lines ...), read and written through its own properties.
  template <class C>
  TPropInfo& SubObject(const std::string& name, C* (T::*getter)() const, TPropKind kind = TPropKind::Object);
  // An event over a std::function member.
  template <class F>
  TPropInfo& Event(const std::string& name, F T::*member);
  // A published method, bindable to events of the signature F by name.
  template <class F, class M>
  void Method(const std::string& name, M method);
  // The same, the event type deduced from the method (void (T::*)(TObject*) binds
  // to TNotifyEvent).
  template <class M>
  void Method(const std::string& name, M method);
  // A published field: the component of that name read from the class's form
  // resource is stored in the member. A component of another class is refused
  // (EInvalidCast), so a field is never left empty by a form file in silence.
  template <class C>
  void Component(const std::string& name, C* T::*member);
  void Hide(const std::string& name) { fMeta.RemoveProperty(name); }

  // What RTL_PUBLISHED_COMPONENT and RTL_PUBLISHED_METHOD run at load: publish one
  // field or method on the class's metaclass, wherever the class is first described.
  template <class C>
  static bool PublishComponent(const char* name, C* T::*member);
  template <class M>
  static bool PublishMethod(const char* name, M method);

private:
  // A property through a getter and a setter (null: read-only), its values turned into
  // Variants and back by Values (rtl_detail::PlainValue, rtl_detail::OrdinalValue).
  template <class Values, class V, class S>
  TPropInfo& Accessors(const std::string& name, TPropKind kind, Variant defaultValue, V (T::*getter)() const,
                       S setter);

  TMetaClass& fMeta;
};

// Published fields and methods declared in the class body, each named once. Inside a
// class with RTL_DECLARE_CLASS:
//
//   RTL_PUBLISHED_COMPONENT(TBitBtn, bbtn_Ok);              // TBitBtn* bbtn_Ok = nullptr;
//   RTL_PUBLISHED_METHOD(bbtn_OkClick, TObject* Sender);    // void bbtn_OkClick(TObject* Sender);
//
// The method's event type follows from its parameters (here TNotifyEvent); the body is
// defined in the .cpp as usual. Both are published when the library loads.
#define RTL_PUBLISHED_COMPONENT(Type, name) \
  Type* name = nullptr;                     \
  static inline const bool name##_published_ = TClassBuilder<ThisClass>::PublishComponent(#name, &ThisClass::name)
#define RTL_PUBLISHED_METHOD(name, ...) \
  void name(__VA_ARGS__);               \
  static inline const bool name##_published_ = TClassBuilder<ThisClass>::PublishMethod(#name, &ThisClass::name)

#include "rtl/object_impl.h"
