// Menus: TMenuItem trees under a TMainMenu, and shortcut codes with their text form.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vcl/classes.h"
#include "vcl/controls.h"
#include "vcl/graphics.h"

// A key combination: the virtual-key code in the low byte, plus scShift, scCtrl and
// scAlt; 0 is no shortcut.
using TShortCut = uint16_t;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

// The shortcut of a key with modifiers (ssShift, ssCtrl, ssAlt).
TShortCut ShortCut(uint16_t key, unsigned shift);
// Splits a shortcut into its key and modifiers.
void ShortCutToKey(TShortCut shortCut, uint16_t& key, unsigned& shift);
// "Ctrl+D", "Alt+A", "Shift+Ctrl+F5"; empty for 0 or a key without a name.
std::string ShortCutToText(TShortCut shortCut);
// The reverse, modifiers in any order and any letter case; 0 when the text names none.
TShortCut TextToShortCut(const std::string& text);

class TMenu;

class TMenuItem : public TComponent {
  RTL_DECLARE_CLASS(TMenuItem, TComponent)
public:
  explicit TMenuItem(TComponent* owner);
  // Sub-items go with their item, whoever owns them.
  ~TMenuItem() override;

  std::string Caption() const { return fCaption; }
  void SetCaption(const std::string& value);
  std::string Hint() const { return fHint; }
  void SetHint(const std::string& value) { fHint = value; }
  int ShortCut() const { return fShortCut; }
  void SetShortCut(int value);
  bool Enabled() const { return fEnabled; }
  void SetEnabled(bool value);
  bool Visible() const { return fVisible; }
  void SetVisible(bool value);
  bool Checked() const { return fChecked; }
  void SetChecked(bool value);
  int ImageIndex() const { return fImageIndex; }
  void SetImageIndex(int value);
  TBitmap* Bitmap() const { return fBitmap.get(); }
  void SetBitmap(TBitmap* value) { fBitmap->Assign(value); }

  // Sub-items. Insert raises EMenuError for an index outside 0..Count or an item that
  // already stands in a menu.
  int Count() const { return static_cast<int>(fItems.size()); }
  TMenuItem* Items(int index) const;
  void Insert(int index, TMenuItem* item);
  void Add(TMenuItem* item) { Insert(Count(), item); }
  // Takes the item out (without destroying it).
  void Remove(TMenuItem* item);
  void Delete(int index);
  void Clear();
  int IndexOf(const TMenuItem* item) const;
  // The first sub-item of that caption (letter case and '&' ignored), or null.
  TMenuItem* Find(const std::string& caption) const;
  TMenuItem* Parent() const { return fParent; }
  int MenuIndex() const;
  void SetMenuIndex(int index);
  // The menu this item belongs to, through its parents; null when none.
  TMenu* GetParentMenu() const;

  // Runs OnClick when the item is enabled, as a choice of the user does.
  virtual void Click();
  TNotifyEvent OnClick;

  // Streaming: an item nests in its parent item (or in the menu for a top-level one).
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* parent) override;
  void GetChildren(const TGetChildProc& proc, TComponent* root) const override;

private:
  friend class TMenu;
  // Tells the peer of the menu the item stands in (when it has one) of a change of item.
  void MenuChanged(TMenuChange change, TMenuItem* item);
  void MenuChanged(TMenuChange change) { MenuChanged(change, this); }

  std::string fCaption;
  std::string fHint;
  int fShortCut = 0;
  bool fEnabled = true;
  bool fVisible = true;
  bool fChecked = false;
  int fImageIndex = -1;
  std::unique_ptr<TBitmap> fBitmap;
  std::vector<TMenuItem*> fItems;
  TMenuItem* fParent = nullptr;
  TMenu* fMenu = nullptr;  // set on a menu's root item
};

class TMenu : public TComponent {
  RTL_DECLARE_CLASS(TMenu, TComponent)
public:
  explicit TMenu(TComponent* owner);
  ~TMenu() override;

  // The root item: the top-level items are its sub-items.
  TMenuItem* Items() const { return fItems; }
  // The item (at any depth) whose shortcut this is, enabled and visible, or null.
  TMenuItem* FindItemByShortCut(TShortCut shortCut) const;
  // Clicks the item of that shortcut; false when there is none.
  bool IsShortCut(uint16_t key, unsigned shift);

  void GetChildren(const TGetChildProc& proc, TComponent* root) const override;

  // The menu's on-screen object (null without one). HandleNeeded asks the widgetset for
  // one when the menu has none; DestroyPeer takes it away (the widgetset that made it
  // goes away first).
  TMenuPeer* Peer() const { return fPeer.get(); }
  void HandleNeeded();
  void DestroyPeer() { fPeer.reset(); }
  void BeforeDestruction() override;

private:
  TMenuItem* fItems;
  std::unique_ptr<TMenuPeer> fPeer;
};

class TMainMenu : public TMenu {
  RTL_DECLARE_CLASS(TMainMenu, TMenu)
public:
  explicit TMainMenu(TComponent* owner) : TMenu(owner) {}
};

class TPopupMenu : public TMenu {
  RTL_DECLARE_CLASS(TPopupMenu, TMenu)
public:
  explicit TPopupMenu(TComponent* owner) : TMenu(owner) {}
};
