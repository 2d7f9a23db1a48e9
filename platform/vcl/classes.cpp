#include "classes.h"

#include <algorithm>
#include <strings.h>

namespace {

bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

}  // namespace

bool IsValidComponentName(const std::string& name) {
  if (name.empty() || !IsIdentStart(name[0])) return false;
  return std::all_of(name.begin(), name.end(), IsIdentChar);
}

RTL_IMPLEMENT_CLASS(TComponent) {
  b.Property("Name", &TComponent::GetName, &TComponent::SetName);
  b.Property("Tag", &TComponent::Tag, &TComponent::SetTag, 0);
}

TComponent::TComponent(TComponent* owner) {
  if (owner != nullptr) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  fState |= csDestroying;
  // Everyone that asked to be told clears its reference to us.
  std::vector<TComponent*> notifies = std::move(fFreeNotifies);
  for (TComponent* other : notifies) {
    other->RemoveFreeNotification(this);
    other->Notification(this, TOperation::opRemove);
  }
  DestroyComponents();
  if (fOwner != nullptr) fOwner->RemoveComponent(this);
}

void TComponent::SetName(const std::string& name) {
  if (name == fName) return;
  if (!name.empty() && !IsValidComponentName(name))
    throw EComponentError("'" + name + "' is not a valid component name");
  if (!name.empty() && fOwner != nullptr) {
    TComponent* existing = fOwner->FindComponent(name);
    if (existing != nullptr && existing != this)
      throw EComponentError("A component named " + name + " already exists");
  }
  if (fOwner != nullptr) fOwner->ValidateRename(this, fName, name);
  fName = name;
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return fComponents[index];
}

int TComponent::ComponentIndex() const {
  if (fOwner == nullptr) return -1;
  auto it = std::find(fOwner->fComponents.begin(), fOwner->fComponents.end(), this);
  return static_cast<int>(it - fOwner->fComponents.begin());
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  if (name.empty()) return nullptr;
  for (TComponent* c : fComponents)
    if (SameName(c->fName, name)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
  if (component->fOwner != nullptr) component->fOwner->RemoveComponent(component);
  if (!component->fName.empty() && FindComponent(component->fName) != nullptr)
    throw EComponentError("A component named " + component->fName + " already exists");
  fComponents.push_back(component);
  component->fOwner = this;
  if (HasState(csDesigning)) component->SetDesigning(true);
  NotifyAll(component, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  auto it = std::find(fComponents.begin(), fComponents.end(), component);
  if (it == fComponents.end()) return;
  if (!HasState(csDestroying)) NotifyAll(component, TOperation::opRemove);
  // The notification may have changed the list; look again.
  it = std::find(fComponents.begin(), fComponents.end(), component);
  if (it != fComponents.end()) fComponents.erase(it);
  component->fOwner = nullptr;
}

void TComponent::DestroyComponents() {
  // Last created first, as the platform destroys them.
  while (!fComponents.empty()) {
    TComponent* child = fComponents.back();
    fComponents.pop_back();
    child->fOwner = nullptr;
    delete child;
  }
}

void TComponent::NotifyAll(TComponent* component, TOperation operation) {
  Notification(component, operation);
  // Siblings hear of it too, as owned components do on the platform.
  std::vector<TComponent*> siblings = fComponents;
  for (TComponent* sibling : siblings)
    if (sibling != component) sibling->Notification(component, operation);
}

void TComponent::SetDesigning(bool designing, bool children) {
  designing ? fState |= csDesigning : fState &= ~csDesigning;
  if (children)
    for (TComponent* c : fComponents) c->SetDesigning(designing, true);
}

void TComponent::Loaded() { fState &= ~(csLoading | csReading); }

void TComponent::FreeNotification(TComponent* component) {
  if (component == nullptr || component == this) return;
  if (std::find(fFreeNotifies.begin(), fFreeNotifies.end(), component) == fFreeNotifies.end()) {
    fFreeNotifies.push_back(component);
    component->FreeNotification(this);
  }
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  auto it = std::find(fFreeNotifies.begin(), fFreeNotifies.end(), component);
  if (it != fFreeNotifies.end()) {
    fFreeNotifies.erase(it);
    component->RemoveFreeNotification(this);
  }
}

void TComponent::Notification(TComponent*, TOperation) {}

void TComponent::ValidateRename(TComponent*, const std::string&, const std::string&) {}

void TComponent::SetParentComponent(TComponent*) {}

void TComponent::GetChildren(const TGetChildProc&, TComponent*) const {}
