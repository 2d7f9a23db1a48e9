#include "vcl/classes.h"

#include <algorithm>
#include <iterator>
#include <strings.h>

namespace {

bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// The index key: the name with ASCII letters folded, the same letters SameName ignores.
std::string FoldName(const std::string& name) {
  std::string key = name;
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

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
  // Free and owners call BeforeDestruction first; a plain delete does it here.
  Destroying();
  SendFreeNotifications();
  DestroyComponents();
  if (fOwner != nullptr) fOwner->RemoveComponent(this);
}

void TComponent::BeforeDestruction() {
  Destroying();
  SendFreeNotifications();
}

void TComponent::Destroying() {
  if (HasState(csDestroying)) return;
  fState |= csDestroying;
  for (TComponent* c : fComponents) c->Destroying();
}

void TComponent::SendFreeNotifications() {
  // Everyone that asked to be told clears its reference to us.
  while (!fFreeNotifies.empty()) {
    TComponent* other = fFreeNotifies.back();
    RemoveFreeNotification(other);
    other->Notification(this, TOperation::opRemove);
  }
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
  SetNameIndexed(name);
}

void TComponent::ChangeName(const std::string& name) { SetNameIndexed(name); }

void TComponent::SetNameIndexed(const std::string& name) {
  if (fOwner == nullptr) {
    fName = name;
    return;
  }
  fOwner->UnindexName(this);
  fName = name;
  fOwner->IndexName(this);
}

void TComponent::IndexName(TComponent* component) {
  if (!component->fName.empty()) fNameIndex.emplace(FoldName(component->fName), component);
}

void TComponent::UnindexName(TComponent* component) {
  if (component->fName.empty()) return;
  auto [first, last] = fNameIndex.equal_range(FoldName(component->fName));
  for (auto it = first; it != last; ++it)
    if (it->second == component) {
      fNameIndex.erase(it);
      return;
    }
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
  auto [first, last] = fNameIndex.equal_range(FoldName(name));
  if (first == last) return nullptr;
  if (std::next(first) == last) return first->second;
  // Several share the name (given by ChangeName): the first owned one, as a search would.
  for (TComponent* c : fComponents)
    if (SameName(c->fName, name)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
  if (component == nullptr || component->fOwner == this) return;
  // Refuse before anything changes, so a refused component stays where it was.
  if (!component->fName.empty() && FindComponent(component->fName) != nullptr)
    throw EComponentError("A component named " + component->fName + " already exists");
  if (component->fOwner != nullptr) component->fOwner->RemoveComponent(component);
  fComponents.push_back(component);
  component->fOwner = this;
  IndexName(component);
  if (component->fListensForInserts) fInsertListeners.push_back(component);
  if (HasState(csDesigning)) component->SetDesigning(true);
  Notification(component, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  // Searched from the end: components are destroyed last first, so taking a whole form
  // apart stays linear in its size.
  if (std::find(fComponents.rbegin(), fComponents.rend(), component) == fComponents.rend()) return;
  Notification(component, TOperation::opRemove);
  // The notification may have changed the list; look again.
  auto it = std::find(fComponents.rbegin(), fComponents.rend(), component);
  if (it == fComponents.rend()) return;  // a reaction already took it out
  fComponents.erase(std::next(it).base());
  UnindexName(component);
  std::erase(fInsertListeners, component);
  component->fOwner = nullptr;
}

void TComponent::DestroyComponents() {
  // Last created first, as the platform destroys them. Those that asked to hear of a
  // component's end still do, through their free notifications.
  while (!fComponents.empty()) {
    TComponent* child = fComponents.back();
    fComponents.pop_back();
    UnindexName(child);
    std::erase(fInsertListeners, child);
    child->fOwner = nullptr;
    child->BeforeDestruction();
    delete child;
  }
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
  // From the end: the one asked last is most often the first to go (and the one
  // SendFreeNotifications takes), so a long list is not walked for each.
  auto it = std::find(fFreeNotifies.rbegin(), fFreeNotifies.rend(), component);
  if (it != fFreeNotifies.rend()) {
    fFreeNotifies.erase(std::next(it).base());
    component->RemoveFreeNotification(this);
  }
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation == TOperation::opRemove && component != nullptr) RemoveFreeNotification(component);
  // Owned components hear of it too (and pass it on to theirs), last created first.
  // While the owner is being destroyed everything it owns goes too: no news to pass.
  if (HasState(csDestroying)) return;
  const std::vector<TComponent*>& hearers = operation == TOperation::opInsert ? fInsertListeners : fComponents;
  for (size_t i = hearers.size(); i-- > 0;) {
    if (i >= hearers.size()) continue;  // a reaction shrank the list
    TComponent* c = hearers[i];
    if (c != component) c->Notification(component, operation);
  }
}

void TComponent::ListenForInserts(bool listen) {
  if (listen == fListensForInserts) return;
  fListensForInserts = listen;
  if (fOwner == nullptr) return;
  if (listen)
    fOwner->fInsertListeners.push_back(this);
  else
    std::erase(fOwner->fInsertListeners, this);
}

void TComponent::ValidateRename(TComponent*, const std::string&, const std::string&) {}

void TComponent::SetParentComponent(TComponent*) {}

void TComponent::GetChildren(const TGetChildProc&, TComponent*) const {}
