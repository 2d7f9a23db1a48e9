/*
 * Links a collection and its items in both directions: the collection's vector holds the order,
 * and a back pointer in the item names its collection. An item attaches and detaches itself
 * through SetCollection, which leads to InsertItem and RemoveItem, so creating or deleting an item
 * is enough to keep the vector right. Changes end in the virtual Update, which is held back while
 * the update count is above zero.
 */
#include "vcl/collection.h"

#include <algorithm>

#include "rtl/exceptions.h"

RTL_IMPLEMENT_CLASS(TCollectionItem) {}
RTL_IMPLEMENT_CLASS(TCollection) {}

// ---- TCollectionItem ------------------------------------------------------------------

TCollectionItem::TCollectionItem(TCollection* collection) { SetCollection(collection); }

// Runs after a descendant's own destructor, so a Notify override reached from here must not use
// the descendant's fields.
TCollectionItem::~TCollectionItem() { SetCollection(nullptr); }

void TCollectionItem::SetCollection(TCollection* collection) {
  if (collection == fCollection) return;
  if (fCollection != nullptr) fCollection->RemoveItem(this);
  if (collection != nullptr) collection->InsertItem(this);
}

int TCollectionItem::Index() const {
  if (fCollection == nullptr) return -1;
  auto& items = fCollection->fItems;
  return static_cast<int>(std::find(items.begin(), items.end(), this) - items.begin());
}

void TCollectionItem::SetIndex(int index) {
  int current = Index();
  if (current < 0 || index == current) return;
  auto& items = fCollection->fItems;
  // With items A B C, SetIndex(5) on A clamps to 2; erasing leaves B C, and inserting at 2 gives B
  // C A.
  index = std::clamp(index, 0, static_cast<int>(items.size()) - 1);
  items.erase(items.begin() + current);
  items.insert(items.begin() + index, this);
  Changed(true);
}

std::string TCollectionItem::GetNamePath() const {
  if (fCollection == nullptr) return ClassName();
  return fCollection->GetNamePath() + "[" + std::to_string(Index()) + "]";
}

TPersistent* TCollectionItem::GetOwner() const { return fCollection; }

void TCollectionItem::Changed(bool allItems) {
  if (fCollection != nullptr && fCollection->fUpdateCount == 0) fCollection->Changed(allItems ? nullptr : this);
}

// ---- TCollection ----------------------------------------------------------------------

TCollection::TCollection(TClass itemClass, TPersistent* owner) : fItemClass(itemClass), fOwner(owner) {
  if (fItemClass == nullptr || !fItemClass->InheritsFrom(TCollectionItem::StaticClass()))
    throw EInvalidOperation("A collection's items must be of a TCollectionItem class");
}

TCollection::~TCollection() {
  fUpdateCount = 1;  // no Update while the items go
  Clear();
}

TCollectionItem* TCollection::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return fItems[index];
}

TCollectionItem* TCollection::Add() {
  // The item's constructor puts it into this collection.
  TObject* made = fItemClass->Create(this);
  auto* item = dynamic_cast<TCollectionItem*>(made);
  if (item == nullptr) {
    delete made;
    throw EInvalidOperation("A collection's items must be of a TCollectionItem class");
  }
  // Covers an item class whose constructor did not pass the collection on.
  if (item->fCollection != this) item->SetCollection(this);
  return item;
}

TCollectionItem* TCollection::Insert(int index) {
  TCollectionItem* item = Add();
  item->SetIndex(index);
  return item;
}

// Items raises for a bad index; the item's destructor then takes it out of fItems.
void TCollection::Delete(int index) { delete Items(index); }

void TCollection::Clear() {
  if (fItems.empty()) return;
  // Holds Update back until the loop ends. The loop ends because a deleted item removes itself
  // from fItems.
  BeginUpdate();
  while (!fItems.empty()) delete fItems.back();
  EndUpdate();
}

TCollectionItem* TCollection::FindItemID(int id) const {
  for (TCollectionItem* item : fItems)
    if (item->fID == id) return item;
  return nullptr;
}

void TCollection::EndUpdate() {
  // A surplus EndUpdate is ignored, so the count cannot go below zero.
  if (fUpdateCount > 0 && --fUpdateCount == 0) Changed(nullptr);
}

void TCollection::Assign(const TPersistent* source) {
  const auto* other = dynamic_cast<const TCollection*>(source);
  if (other == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  BeginUpdate();
  try {
    Clear();
    for (TCollectionItem* item : other->fItems) Add()->Assign(item);
  } catch (...) {
    // Balances BeginUpdate when an item's Assign throws; the items copied so far stay.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

std::string TCollection::GetNamePath() const {
  std::string owner;
  if (fOwner != nullptr) owner = fOwner->GetNamePath();
  if (owner.empty() || fPropName.empty()) return ClassName();
  return owner + "." + fPropName;
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Notify(TCollectionItem*, bool) {}

void TCollection::InsertItem(TCollectionItem* item) {
  fItems.push_back(item);
  item->fCollection = this;
  // The counter moves on even for an item that returns, so a moved item gets a fresh ID.
  item->fID = fNextID++;
  Notify(item, true);
  Changed(nullptr);
}

void TCollection::RemoveItem(TCollectionItem* item) {
  // Comes before the unlinking, so an override can still read the item's Index and Collection.
  Notify(item, false);
  auto it = std::find(fItems.begin(), fItems.end(), item);
  if (it != fItems.end()) fItems.erase(it);
  item->fCollection = nullptr;
  Changed(nullptr);
}

void TCollection::Changed(TCollectionItem* item) {
  if (fUpdateCount == 0) Update(item);
}
