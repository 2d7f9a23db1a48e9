// Interfaces in the platform's manner: reference counted, queried by identifier.
#pragma once

#include <cstring>
#include <utility>

#include "rtl/exceptions.h"
#include "rtl/object.h"

// An interface identifier; interfaces compare identifiers by their text.
struct TGUID {
  const char* Text;
  bool operator==(const TGUID& other) const { return std::strcmp(Text, other.Text) == 0; }
};

// Each interface names its identifier and its base interface:
//   struct IFoo : IInterface { RTL_INTERFACE(IFoo, IInterface, "{...}") ... };
#define RTL_INTERFACE(Self, Base, guid)                 \
  using BaseInterface = Base;                           \
  static constexpr TGUID IID{guid};                     \
  [[maybe_unused]] static constexpr const char* InterfaceName = #Self;

struct IInterface {
  static constexpr TGUID IID{"{3D0BD844-DF96-489D-9559-4CE04BCA2F1D}"};
  static constexpr const char* InterfaceName = "IInterface";
  // Sets out to the interface asked for (counted) and returns true, or returns false.
  virtual bool QueryInterface(const TGUID& iid, void** out) = 0;
  virtual int AddRef() = 0;
  virtual int Release() = 0;

protected:
  ~IInterface() = default;
};

// A counted reference to an interface (the platform's interface variables).
template <class I>
class IPtr {
public:
  IPtr() = default;
  IPtr(std::nullptr_t) {}
  // Takes a new reference to p.
  IPtr(I* p) : fPtr(p) {
    if (fPtr) fPtr->AddRef();
  }
  IPtr(const IPtr& other) : IPtr(other.fPtr) {}
  IPtr(IPtr&& other) noexcept : fPtr(std::exchange(other.fPtr, nullptr)) {}
  template <class J, class = std::enable_if_t<std::is_convertible_v<J*, I*>>>
  IPtr(const IPtr<J>& other) : IPtr(static_cast<I*>(other.get())) {}
  ~IPtr() { reset(); }
  IPtr& operator=(IPtr other) {
    std::swap(fPtr, other.fPtr);
    return *this;
  }
  // Adopts a reference that was already counted for us (what QueryInterface hands out).
  static IPtr Adopt(I* p) {
    IPtr result;
    result.fPtr = p;
    return result;
  }
  void reset() {
    if (I* p = std::exchange(fPtr, nullptr)) p->Release();
  }
  I* get() const { return fPtr; }
  I* operator->() const { return fPtr; }
  I& operator*() const { return *fPtr; }
  explicit operator bool() const { return fPtr != nullptr; }
  bool operator==(const IPtr& other) const { return fPtr == other.fPtr; }

private:
  I* fPtr = nullptr;
};

// Supports: the object's interface I, or empty when it lacks it (or is empty).
template <class I, class J>
IPtr<I> Supports(const IPtr<J>& source) {
  void* out = nullptr;
  if (source && source->QueryInterface(I::IID, &out)) return IPtr<I>::Adopt(static_cast<I*>(out));
  return {};
}
template <class I>
IPtr<I> Supports(IInterface* source) {
  void* out = nullptr;
  if (source && source->QueryInterface(I::IID, &out)) return IPtr<I>::Adopt(static_cast<I*>(out));
  return {};
}

// The "as" cast: empty stays empty; a missing interface raises EIntfCastError.
template <class I, class J>
IPtr<I> IntfCast(const IPtr<J>& source) {
  if (!source) return {};
  IPtr<I> result = Supports<I>(source);
  if (!result) throw EIntfCastError("Interface not supported");
  return result;
}

namespace rtl_detail {
// Walks the chain from the listed interface Listed down to IInterface; the cast goes
// through Listed, so an object with several interfaces (several IInterface bases) still
// answers each query with the subobject of the interface asked for.
template <class Self, class Listed, class I>
bool MatchInterface(Self* self, const TGUID& iid, void** out) {
  if (iid == I::IID) {
    *out = static_cast<I*>(static_cast<Listed*>(self));
    return true;
  }
  if constexpr (!std::is_same_v<I, IInterface>)
    return MatchInterface<Self, Listed, typename I::BaseInterface>(self, iid, out);
  return false;
}
}  // namespace rtl_detail

// Answers a query for any of the listed interfaces or their bases; counts the reference.
template <class Self, class... Is>
bool QueryInterfaces(Self* self, const TGUID& iid, void** out) {
  if ((rtl_detail::MatchInterface<Self, Is, Is>(self, iid, out) || ...)) {
    self->AddRef();
    return true;
  }
  *out = nullptr;
  return false;
}

// Base of reference-counted objects: the last Release destroys the object.
class TInterfacedObject : public TObject {
  RTL_DECLARE_CLASS(TInterfacedObject, TObject)
public:
  TInterfacedObject() = default;
  int RefCount() const { return fRefCount; }

protected:
  int DoAddRef() { return ++fRefCount; }
  int DoRelease() {
    int count = --fRefCount;
    if (count == 0) delete this;
    return count;
  }

private:
  int fRefCount = 0;
};

// Implements IInterface's three methods for a class derived from TInterfacedObject that
// implements the listed interfaces.
#define RTL_IMPLEMENT_IINTERFACE(Self, ...)                                            \
  bool QueryInterface(const TGUID& iid, void** out) override {                         \
    return QueryInterfaces<Self, __VA_ARGS__>(this, iid, out);                         \
  }                                                                                    \
  int AddRef() override { return DoAddRef(); }                                         \
  int Release() override { return DoRelease(); }
