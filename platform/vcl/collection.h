// TCollection and TCollectionItem: an owned list of items of one item class, published
// by its owner as a property of kind TPropKind::Collection (b.SubObject("Columns",
// &TFoo::GetColumns, TPropKind::Collection)). Form files write it as <item ... end>; each
// item is read and written through its own published properties.
#pragma once

#include <string>
#include <vector>

#include "rtl/persistent.h"

class TCollection;

class TCollectionItem : public TPersistent {
  RTL_DECLARE_CLASS(TCollectionItem, TPersistent)
public:
  // Item classes are created by the collection: FindClass(...)->Create(collection).
  using OwnerType = TCollection;

  explicit TCollectionItem(TCollection* collection);
  ~TCollectionItem() override;

  TCollection* Collection() const { return fCollection; }
  // Moves the item to another collection (null: takes it out of any).
  void SetCollection(TCollection* collection);
  int Index() const;
  void SetIndex(int index);
  // Unique within the collection, never reused.
  int ID() const { return fID; }
  // Text shown for the item in lists; the class name when not overridden.
  virtual std::string DisplayName() const { return ClassName(); }
  std::string GetNamePath() const override;
  TPersistent* GetOwner() const override;

protected:
  // Tells the collection that the item changed (allItems: the whole collection).
  void Changed(bool allItems);

private:
  friend class TCollection;
  TCollection* fCollection = nullptr;
  int fID = 0;
};

class TCollection : public TPersistent {
  RTL_DECLARE_CLASS(TCollection, TPersistent)
public:
  // itemClass: the class of the items Add creates (a TCollectionItem descendant).
  explicit TCollection(TClass itemClass, TPersistent* owner = nullptr);
  ~TCollection() override;

  TClass ItemClass() const { return fItemClass; }
  int Count() const { return static_cast<int>(fItems.size()); }
  // Raises EListError for an index out of range.
  TCollectionItem* Items(int index) const;
  TCollectionItem* Add();
  TCollectionItem* Insert(int index);
  void Delete(int index);
  void Clear();
  TCollectionItem* FindItemID(int id) const;

  // Grouped changes: Update runs once when the outermost EndUpdate is reached.
  void BeginUpdate() { ++fUpdateCount; }
  void EndUpdate();
  int UpdateCount() const { return fUpdateCount; }

  // Copies the items of another collection of a fitting class, item by item (Assign).
  void Assign(const TPersistent* source) override;
  std::string GetNamePath() const override;
  TPersistent* GetOwner() const override { return fOwner; }
  // The name of the owner's property that publishes the collection ("Columns"), for
  // GetNamePath; set by the owner.
  void SetPropName(std::string name) { fPropName = std::move(name); }

protected:
  // Called after a change (item null: the whole collection); descendants refresh here.
  virtual void Update(TCollectionItem* item);
  // Called when an item is added or about to be removed.
  virtual void Notify(TCollectionItem* item, bool added);

private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* item);
  void RemoveItem(TCollectionItem* item);
  void Changed(TCollectionItem* item);

  TClass fItemClass;
  TPersistent* fOwner;
  std::vector<TCollectionItem*> fItems;
  int fNextID = 0;
  int fUpdateCount = 0;
  std::string fPropName;
};
