// TComponent: named, owned components with the platform's ownership, naming and
// notification rules. Controls, forms, datasets and menus all derive from it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rtl/exceptions.h"
#include "rtl/persistent.h"

enum class TOperation { opInsert, opRemove };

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

class TComponent : public TPersistent {
  RTL_DECLARE_CLASS(TComponent, TPersistent)
public:
  using OwnerType = TComponent;

  explicit TComponent(TComponent* owner);
  ~TComponent() override;

  // Name: empty, or a valid identifier unique among the owner's components (letter case
  // ignored); otherwise EComponentError with the platform's texts.
  const std::string& Name() const { return fName; }
  void SetName(const std::string& name);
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
  void Free() { delete this; }

protected:
  virtual void Notification(TComponent* component, TOperation operation);
  // Hook for a name change (the designer and data links listen).
  virtual void ValidateRename(TComponent* component, const std::string& currentName, const std::string& newName);
  // Sets the name without validation (used by the stream reader for fixed names).
  void ChangeName(const std::string& name) { fName = name; }

private:
  void NotifyAll(TComponent* component, TOperation operation);

  std::string fName;
  int fTag = 0;
  TComponent* fOwner = nullptr;
  std::vector<TComponent*> fComponents;
  std::vector<TComponent*> fFreeNotifies;
  TComponentState fState = 0;
};

// True when text is a valid identifier (letter or underscore, then letters, digits, underscores).
bool IsValidComponentName(const std::string& name);
