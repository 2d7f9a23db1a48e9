// TComponent: named, owned components with the platform's ownership, naming and
// notification rules. Controls, forms, datasets and menus all derive from it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "rtl/exceptions.h"
#include "rtl/persistent.h"

enum class TOperation { opInsert, opRemove };

struct TPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TSize {
  int cx = 0;
  int cy = 0;
  bool operator==(const TSize&) const = default;
};

// Left and Top inclusive, Right and Bottom exclusive, as the platform's rectangles.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TRect&) const = default;
};

// Calls an event handler through a copy, so that a handler which destroys the object
// whose event it is (a timer freeing itself on its tick) does not run on freed memory.
template <class F, class... Args>
void FireEvent(const F& handler, Args&&... args) {
  if (!handler) return;
  F copy = handler;
  copy(std::forward<Args>(args)...);
}

// A part of a component streamed with it (its font, its size limits, a bitmap, a
// picture): the component is its owner for streaming and names, and hears of each change
// through OnChange. A C++ base only: each part's metaclass stays a child of TPersistent,
// as on the platform.
class TOwnedPersistent : public TPersistent {
public:
  TPersistent* GetOwner() const override { return fOwner; }
  void SetOwner(TPersistent* owner) { fOwner = owner; }

  TNotifyEvent OnChange;

protected:
  TOwnedPersistent() = default;
  void Changed() { FireEvent(OnChange, this); }

private:
  TPersistent* fOwner = nullptr;
};

// Component state flags (csLoading, csDesigning, ...), as a bit mask.
enum TComponentStateFlag : unsigned {
  csLoading = 1u << 0,
  csReading = 1u << 1,
  csWriting = 1u << 2,
  csDestroying = 1u << 3,
  csDesigning = 1u << 4,
  csAncestor = 1u << 5,
  csInline = 1u << 6,
};
using TComponentState = unsigned;

// A class's form resource is missing ("Resource TF_X not found").
RTL_EXCEPTION(EResNotFound, Exception)

class TComponent : public TPersistent {
  RTL_DECLARE_CLASS(TComponent, TPersistent)
public:
  using OwnerType = TComponent;

  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  // Marks the component and what it owns as destroying and tells those that asked
  // for it (FreeNotification), while every part of the object is still alive.
  void BeforeDestruction() override;

  // Name: empty, or a valid identifier unique among the owner's components (letter case
  // ignored); otherwise EComponentError with the platform's texts.
  const std::string& Name() const { return fName; }
  virtual void SetName(const std::string& name);
  std::string GetName() const { return fName; }
  int Tag() const { return fTag; }
  void SetTag(int tag) { fTag = tag; }
  TComponent* Owner() const { return fOwner; }

  int ComponentCount() const { return static_cast<int>(fComponents.size()); }
  TComponent* Components(int index) const;
  int ComponentIndex() const;
  // The owned component of that name (letter case ignored), or null.
  TComponent* FindComponent(const std::string& name) const;

  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);
  void DestroyComponents();

  TComponentState ComponentState() const { return fState; }
  bool HasState(TComponentStateFlag flag) const { return (fState & flag) != 0; }
  void SetDesigning(bool designing, bool children = true);
  // Streaming marks a component loading while its properties are read; Loaded ends it.
  void BeginLoading() { fState |= csLoading | csReading; }
  virtual void Loaded();
  void SetInheritedFlag(bool fromAncestor) { fromAncestor ? fState |= csAncestor : fState &= ~csAncestor; }
  void SetInlineFlag(bool isInline) { isInline ? fState |= csInline : fState &= ~csInline; }

  // Asks to be told (Notification opRemove) when component is destroyed, so a
  // reference to it can be cleared.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

  // Streaming's view of the component tree: a form file nests a component inside its
  // parent component (a control in its container, a field in its dataset, a menu item in
  // its item). Reading calls SetParentComponent with the enclosing object; writing asks
  // each component for its children.
  virtual void SetParentComponent(TComponent* parent);
  virtual TComponent* GetParentComponent() const { return nullptr; }
  virtual bool HasParent() const { return false; }
  using TGetChildProc = std::function<void(TComponent* child)>;
  virtual void GetChildren(const TGetChildProc& proc, TComponent* root) const;

  std::string GetNamePath() const override { return fName; }
  TPersistent* GetOwner() const override { return fOwner; }

  // Destroys the component (and what it owns); the platform's Free.
  void Free() {
    BeforeDestruction();
    delete this;
  }

protected:
  // Told when a component is inserted into or removed from the owner, and when a
  // component this one asked FreeNotification of is destroyed. The base clears the
  // free-notification link and passes the news on to the owned components: news of a
  // removal to all of them, news of an insertion only to those that listen for it.
  virtual void Notification(TComponent* component, TOperation operation);
  // Asks to hear (Notification opInsert) of components inserted into this component's
  // owner. Off by default: announcing every insertion to every sibling would make
  // building a form quadratic in its components.
  void ListenForInserts(bool listen);
  // Hook for a name change (the designer and data links listen).
  virtual void ValidateRename(TComponent* component, const std::string& currentName, const std::string& newName);
  // Sets the name without validation (used by the stream reader for fixed names).
  void ChangeName(const std::string& name);

  // Sets csDestroying on the component and on everything it owns.
  void Destroying();

private:
  void SendFreeNotifications();
  // Keeps the owner's index of names in step as a component comes, goes or is renamed.
  void IndexName(TComponent* component);
  void UnindexName(TComponent* component);
  void SetNameIndexed(const std::string& name);

  std::string fName;
  int fTag = 0;
  TComponent* fOwner = nullptr;
  std::vector<TComponent*> fComponents;
  // Owned components by name with ASCII letters folded to lower case; names never
  // collide through SetName, but ChangeName may give two components one name.
  std::unordered_multimap<std::string, TComponent*> fNameIndex;
  std::vector<TComponent*> fInsertListeners;  // owned components listening for inserts
  bool fListensForInserts = false;
  std::vector<TComponent*> fFreeNotifies;
  TComponentState fState = 0;
};

// True when text is a valid identifier (letter or underscore, then letters, digits, underscores).
bool IsValidComponentName(const std::string& name);
