// Template parts of object.h: how a class builder turns member functions into
// published properties, events and methods.
#pragma once

#include "rtl/exceptions.h"

namespace rtl_detail {

// The order of the tests matters: bool is also an integral type, and 64-bit values must be caught
// before the branch that narrows to int. The last branch needs a V that converts to std::string.
template <class V>
Variant ToVariant(const V& value) {
  if constexpr (std::is_same_v<V, bool>) return Variant(value);
  else if constexpr (std::is_same_v<V, int64_t> || std::is_same_v<V, uint64_t>) return Variant(static_cast<int64_t>(value));
  else if constexpr (std::is_integral_v<V>) return Variant(static_cast<int>(value));
  else if constexpr (std::is_floating_point_v<V>) return Variant(static_cast<double>(value));
  else if constexpr (std::is_same_v<V, Variant>) return value;
  else return Variant(std::string(value));
}

// Tests the types in the same order as ToVariant, so a value is read back through the accessor
// matching the form it was stored in.
template <class V>
V FromVariant(const Variant& value) {
  if constexpr (std::is_same_v<V, bool>) return value.AsBoolean();
  else if constexpr (std::is_same_v<V, int64_t> || std::is_same_v<V, uint64_t>) return static_cast<V>(value.AsInt64());
  else if constexpr (std::is_integral_v<V>) return static_cast<V>(value.AsInteger());
  else if constexpr (std::is_floating_point_v<V>) return static_cast<V>(value.AsDouble());
  else if constexpr (std::is_same_v<V, Variant>) return value;
  else return value.AsString();
}

// Follows the order of ToVariant too, so the published kind agrees with the stored form. Enums are
// not integral types here and would fall through to String, which is why Enum passes its kind
// explicitly.
template <class V>
constexpr TPropKind KindOf() {
  if constexpr (std::is_same_v<V, bool>) return TPropKind::Boolean;
  else if constexpr (std::is_same_v<V, int64_t> || std::is_same_v<V, uint64_t>) return TPropKind::Int64;
  else if constexpr (std::is_integral_v<V>) return TPropKind::Integer;
  else if constexpr (std::is_floating_point_v<V>) return TPropKind::Float;
  else return TPropKind::String;
}

// The event type a method binds to: void (T::*)(A...) gives std::function<void(A...)>.
template <class M>
struct EventOf;
// Matches non-const member functions only. For a const method the deduced form of Method does not
// compile, and the event type has to be named explicitly.
template <class C, class R, class... A>
struct EventOf<R (C::*)(A...)> {
  using Type = std::function<R(A...)>;
};

// How a property's values of the C++ type V become Variants and back: as the type is
// (PlainValue), or as an ordinal (OrdinalValue: enums and the bit masks of sets).
template <class V>
struct PlainValue {
  static Variant To(const V& value) { return ToVariant<V>(value); }
  static V From(const Variant& value) { return FromVariant<V>(value); }
};
// Casting through int keeps the bits of a mask: 0x80000001 is stored as -2147483647 and becomes
// the same mask again when cast back to unsigned.
template <class V>
struct OrdinalValue {
  static Variant To(V value) { return Variant(static_cast<int>(value)); }
  static V From(const Variant& value) { return static_cast<V>(value.AsInteger()); }
};

// An unchecked cast: the object must really be a T. That holds when the property was found through
// the object's own class, since a synthesized class also leads to the real class its instances
// have.
template <class T>
T* Self(TObject* object) { return static_cast<T*>(object); }
template <class T>
const T* Self(const TObject* object) { return static_cast<const T*>(object); }

}  // namespace rtl_detail

template <class T>
T* As(TObject* object) {
  if (object == nullptr) return nullptr;
  // The test follows the metaclass chain, so the static_cast after it relies on each declared
  // Parent being a true C++ base of its class.
  if (!object->InheritsFrom(T::StaticClass())) throw EInvalidCast("Invalid class typecast");
  return static_cast<T*>(object);
}

// Asking for the parent's StaticClass builds the ancestors first, in whatever order the libraries'
// statics run.
template <class T>
TMetaClass* TClassBuilder<T>::Build(const char* name, void (*describe)(TClassBuilder<T>&)) {
  // Metaclasses live as long as the library that defines them, like class references.
  auto* meta = new TMetaClass(name, T::inherited::StaticClass());
  // An abstract class gets no factory, so CanCreate is false for it and Create raises
  // EInvalidOperation.
  if constexpr (!std::is_abstract_v<T>) {
    if constexpr (requires { typename T::OwnerType; }) {
      // Checked here, where the builder has the class's own access: a form class keeps
      // its constructors protected so that only its metaclass and New build it.
      if constexpr (requires(typename T::OwnerType* owner) { new T(owner); })
        meta->SetFactory([](TObject* owner) -> TObject* {
          // An owner that is null or not an OwnerType reaches the constructor as null instead of
          // raising an error.
          return new T(dynamic_cast<typename T::OwnerType*>(owner));
        });
    } else if constexpr (std::is_default_constructible_v<T>) {
      // Classes without an OwnerType have nowhere to pass the owner, so it is dropped.
      meta->SetFactory([](TObject*) -> TObject* { return new T(); });
    }
  }
  TClassBuilder<T> builder(*meta);
  // Runs while the static inside T::StaticClass is still being initialized. A description must
  // therefore not call T::StaticClass itself, even through another class, as re-entering that
  // initialization is undefined.
  describe(builder);
  return meta;
}

// S is left open so that setters taking V and setters taking const V& share this code. The lambdas
// capture member pointers, not an object, so one description serves all instances.
template <class T>
template <class Values, class V, class S>
TPropInfo& TClassBuilder<T>::Accessors(const std::string& name, TPropKind kind, Variant defaultValue,
                                       V (T::*getter)() const, S setter) {
  TPropInfo info;
  info.Name = name;
  info.Kind = kind;
  info.Default = std::move(defaultValue);
  info.Get = [getter](const TObject* o) { return Values::To((rtl_detail::Self<T>(o)->*getter)()); };
  // Without a setter, Set stays empty, and that is what IsReadOnly tests.
  if (setter)
    info.Set = [setter](TObject* o, const Variant& v) { (rtl_detail::Self<T>(o)->*setter)(Values::From(v)); };
  return fMeta.AddProperty(std::move(info));
}

template <class T>
template <class V>
TPropInfo& TClassBuilder<T>::Property(const std::string& name, V (T::*getter)() const, void (T::*setter)(V),
                                      Variant defaultValue) {
  return Accessors<rtl_detail::PlainValue<V>>(name, rtl_detail::KindOf<V>(), std::move(defaultValue), getter, setter);
}

template <class T>
template <class V>
TPropInfo& TClassBuilder<T>::Property(const std::string& name, V (T::*getter)() const,
                                      void (T::*setter)(const V&), Variant defaultValue) {
  return Accessors<rtl_detail::PlainValue<V>>(name, rtl_detail::KindOf<V>(), std::move(defaultValue), getter, setter);
}

// Writes go straight into the member, so no setter code runs on a change, and the property is
// always writable.
template <class T>
template <class V>
TPropInfo& TClassBuilder<T>::Field(const std::string& name, V T::*member, Variant defaultValue) {
  TPropInfo info;
  info.Name = name;
  info.Kind = rtl_detail::KindOf<V>();
  info.Default = std::move(defaultValue);
  info.Get = [member](const TObject* o) { return rtl_detail::ToVariant<V>(rtl_detail::Self<T>(o)->*member); };
  info.Set = [member](TObject* o, const Variant& v) { rtl_detail::Self<T>(o)->*member = rtl_detail::FromVariant<V>(v); };
  return fMeta.AddProperty(std::move(info));
}

template <class T>
template <class E>
TPropInfo& TClassBuilder<T>::Enum(const std::string& name, E (T::*getter)() const, void (T::*setter)(E),
                                  std::vector<std::string> names, E defaultValue) {
  TPropInfo& info = Accessors<rtl_detail::OrdinalValue<E>>(name, TPropKind::Enumeration,
                                                           Variant(static_cast<int>(defaultValue)), getter, setter);
  // Filled in through the reference into the class's list, before another property can move it.
  // EnumName indexes by ordinal, so the names must start at ordinal 0 and leave no gaps: with
  // three names, ordinal 2 gives the last.
  info.EnumNames = std::move(names);
  return info;
}

template <class T>
TPropInfo& TClassBuilder<T>::Set(const std::string& name, unsigned (T::*getter)() const, void (T::*setter)(unsigned),
                                 std::vector<std::string> names, unsigned defaultMask) {
  // Bit i stands for the name at index i, so a default mask of 5 (binary 101) means the first and
  // third names.
  TPropInfo& info = Accessors<rtl_detail::OrdinalValue<unsigned>>(name, TPropKind::Set,
                                                                  Variant(static_cast<int>(defaultMask)), getter, setter);
  info.EnumNames = std::move(names);
  return info;
}

template <class T>
template <class C>
TPropInfo& TClassBuilder<T>::Reference(const std::string& name, C* (T::*getter)() const, void (T::*setter)(C*)) {
  TPropInfo info;
  info.Name = name;
  info.Kind = TPropKind::Object;
  // The function's address is kept, not its result: calling it here could re-enter a class that is
  // still being built, for instance when C is T or refers back to it.
  info.PropClassOf = &C::StaticClass;
  info.Default = Variant::Null();  // nil is not written
  info.GetObject = [getter](const TObject* o) -> TObject* { return (rtl_detail::Self<T>(o)->*getter)(); };
  if (setter)
    info.SetObject = [setter](TObject* o, TObject* value) {
      // Checked before the cast, so the setter receives either a C or null; null passes and clears
      // the reference.
      if (value != nullptr && !value->InheritsFrom(C::StaticClass())) throw EPropertyError("Invalid property value");
      (rtl_detail::Self<T>(o)->*setter)(static_cast<C*>(value));
    };
  return fMeta.AddProperty(std::move(info));
}

// SetObject stays empty, yet IsReadOnly reports the property as writable, because OwnedObject is
// set or the kind is Collection.
template <class T>
template <class C>
TPropInfo& TClassBuilder<T>::SubObject(const std::string& name, C* (T::*getter)() const, TPropKind kind) {
  TPropInfo info;
  info.Name = name;
  info.Kind = kind;
  info.PropClassOf = &C::StaticClass;
  info.OwnedObject = true;
  info.GetObject = [getter](const TObject* o) -> TObject* { return (rtl_detail::Self<T>(o)->*getter)(); };
  return fMeta.AddProperty(std::move(info));
}

template <class T>
template <class F>
TPropInfo& TClassBuilder<T>::Event(const std::string& name, F T::*member) {
  TPropInfo info;
  info.Name = name;
  info.Kind = TPropKind::Method;
  // The name is captured by value because the lambda outlives the string passed in.
  info.GetMethod = [member, name](const TObject* o) {
    TMethodRef ref;
    // The recorded name is returned even when no code is bound, so a handler known by name alone
    // still counts as assigned.
    ref.Name = o->EventName(name);
    const F& handler = rtl_detail::Self<T>(o)->*member;
    if (handler) ref.Code = handler;
    return ref;
  };
  // A reference without code empties the member but still records its name.
  info.SetMethod = [member, name](TObject* o, const TMethodRef& ref) {
    F handler;
    if (ref.Code.has_value()) {
      // The stored type must be exactly F; a std::function of another signature yields null here,
      // even if it could be converted.
      const F* typed = std::any_cast<F>(&ref.Code);
      // Raised before the member or the name changes, so a refused handler leaves the event as it
      // was.
      if (typed == nullptr) throw EPropertyError("Incompatible event handler for " + name + ": " + ref.Name);
      handler = *typed;
    }
    rtl_detail::Self<T>(o)->*member = std::move(handler);
    o->SetEventName(name, ref.Name);
  };
  return fMeta.AddProperty(std::move(info));
}

template <class T>
template <class F, class M>
void TClassBuilder<T>::Method(const std::string& name, M method) {
  fMeta.AddMethod(name, [method](TObject* instance) -> std::any {
    // Binders accept any TObject, and an instance that is not a T yields an empty std::any.
    T* self = dynamic_cast<T*>(instance);
    if (self == nullptr) return {};
    // Wrapped in F so that the any_cast in Event finds the type it expects. The handler holds a
    // bare pointer to the instance and must not be called once that is destroyed.
    return F([self, method](auto&&... args) { return (self->*method)(std::forward<decltype(args)>(args)...); });
  });
}

template <class T>
template <class M>
void TClassBuilder<T>::Method(const std::string& name, M method) {
  Method<typename rtl_detail::EventOf<M>::Type>(name, method);
}

template <class T>
template <class C>
void TClassBuilder<T>::Component(const std::string& name, C* T::*member) {
  fMeta.AddField(
      name,
      [member, name](TObject* root, TObject* value) {
        T* self = dynamic_cast<T*>(root);
        // A root of another class is left alone, whereas a component of the wrong class raises an
        // error naming the field and both classes.
        if (self == nullptr) return;
        if (value != nullptr && !value->InheritsFrom(C::StaticClass()))
          throw EInvalidCast("Component " + name + " is a " + value->ClassName() + ", but the field " +
                             T::StaticClass()->ClassName() + "." + name + " holds a " +
                             C::StaticClass()->ClassName());
        self->*member = static_cast<C*>(value);
      },
      [member](const TObject* root) -> TObject* {
        const T* self = dynamic_cast<const T*>(root);
        return self == nullptr ? nullptr : self->*member;
      });
}

template <class T>
template <class C>
bool TClassBuilder<T>::PublishComponent(const char* name, C* T::*member) {
  // StaticClass builds and describes the class if nothing has yet, so the order of static
  // initialization does not matter. The cast is allowed because Build creates the metaclass as a
  // non-const object.
  TClassBuilder<T> builder(*const_cast<TMetaClass*>(T::StaticClass()));
  builder.Component(name, member);
  return true;
}

template <class T>
template <class M>
bool TClassBuilder<T>::PublishMethod(const char* name, M method) {
  // DescribeClass has finished by the time this adds its method, so with equal names FindMethod
  // returns the one DescribeClass published.
  TClassBuilder<T> builder(*const_cast<TMetaClass*>(T::StaticClass()));
  builder.Method(name, method);
  // The result exists only to initialize the static bool through which the macro gets this run at
  // load.
  return true;
}
