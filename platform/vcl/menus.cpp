/*
 * Converts shortcuts between codes, key states and text, and keeps the tree of menu items behind
 * main and popup menus. Each menu owns an unnamed root item whose fMenu points back to it; other
 * items reach the menu by climbing fParent to that root. Setters and tree changes report through
 * MenuChanged to the menu's peer, if one has been created. A parent item deletes the children
 * still attached to it, so an item must be removed before it can live elsewhere.
 */
#include "vcl/menus.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "vcl/controls.h"
#include "vcl/widgetset.h"

// ---- Shortcut codes -----------------------------------------------------------------

namespace {

struct KeyName {
  uint16_t Key;
  const char* Name;
};

// Keys that have a name other than their character.
const KeyName kKeyNames[] = {
    {0x08, "BkSp"},  {0x09, "Tab"},   {0x0D, "Enter"}, {0x1B, "Esc"},    {0x20, "Space"},
    {0x21, "PgUp"},  {0x22, "PgDn"},  {0x23, "End"},   {0x24, "Home"},   {0x25, "Left"},
    {0x26, "Up"},    {0x27, "Right"}, {0x28, "Down"},  {0x2D, "Ins"},    {0x2E, "Del"},
};

// Letter and digit codes equal their characters, and function keys count up from 0x70: 0x7B gives
// 0x7B - 0x70 + 1 = 12, "F12". A key without a name gives an empty string.
std::string KeyToText(uint16_t key) {
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, static_cast<char>(key));
  if (key >= 0x70 && key <= 0x87) return "F" + std::to_string(key - 0x70 + 1);
  for (const KeyName& k : kKeyNames)
    if (k.Key == key) return k.Name;
  return "";
}

int TextToKey(const std::string& text) {
  if (text.size() == 1) {
    char c = text[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
  }
  if (text.size() >= 2 && (text[0] == 'F' || text[0] == 'f')) {
    std::string digits = text.substr(1);
    // At least one digit is present because the text has two characters or more, and at most two
    // are accepted, so stoi can neither throw nor overflow. "F5" gives 0x74; "F25" falls through
    // to the name table and ends as -1.
    if (digits.size() <= 2 && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      int n = std::stoi(digits);
      if (n >= 1 && n <= 24) return 0x70 + n - 1;
    }
  }
  for (const KeyName& k : kKeyNames)
    if (strcasecmp(k.Name, text.c_str()) == 0) return k.Key;
  return -1;
}

bool TakePrefix(std::string& text, const char* prefix) {
  size_t n = strlen(prefix);
  // The size must exceed the prefix, so something is always left to name the key: a bare "Ctrl+"
  // is not taken, and TextToKey then rejects it.
  if (text.size() > n && strncasecmp(text.c_str(), prefix, n) == 0) {
    text.erase(0, n);
    return true;
  }
  return false;
}

// A single '&' is dropped and a doubled one becomes a plain '&': "Save && E&xit" gives "Save &
// Exit".
std::string StripAmpersands(const std::string& caption) {
  std::string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') out += '&', ++i;
      continue;
    }
    out += caption[i];
  }
  return out;
}

}  // namespace

TShortCut ShortCut(uint16_t key, unsigned shift) {
  // The key must fit the low byte, as the bits above it carry the modifiers. 0 means no shortcut.
  if ((key & 0xFF00) != 0) return 0;
  TShortCut result = key;
  if (shift & ssShift) result |= scShift;
  if (shift & ssCtrl) result |= scCtrl;
  if (shift & ssAlt) result |= scAlt;
  return result;
}

void ShortCutToKey(TShortCut shortCut, uint16_t& key, unsigned& shift) {
  key = shortCut & 0xFF;
  shift = 0;
  if (shortCut & scShift) shift |= ssShift;
  if (shortCut & scCtrl) shift |= ssCtrl;
  if (shortCut & scAlt) shift |= ssAlt;
}

std::string ShortCutToText(TShortCut shortCut) {
  std::string name = KeyToText(shortCut & 0xFF);
  if (name.empty()) return "";
  std::string text;
  if (shortCut & scShift) text += "Shift+";
  if (shortCut & scCtrl) text += "Ctrl+";
  if (shortCut & scAlt) text += "Alt+";
  return text + name;
}

// Prefixes are taken in any order and any case, while ShortCutToText writes them in a fixed one:
// "ctrl+shift+f5" comes back as "Shift+Ctrl+F5". An unknown key discards the modifiers and gives
// 0.
TShortCut TextToShortCut(const std::string& text) {
  std::string rest = text;
  TShortCut modifiers = 0;
  for (;;) {
    if (TakePrefix(rest, "Shift+")) modifiers |= scShift;
    else if (TakePrefix(rest, "Ctrl+")) modifiers |= scCtrl;
    else if (TakePrefix(rest, "Alt+")) modifiers |= scAlt;
    else break;
  }
  int key = TextToKey(rest);
  return key < 0 ? 0 : static_cast<TShortCut>(modifiers | key);
}

// ---- TMenuItem ----------------------------------------------------------------------

RTL_IMPLEMENT_CLASS(TMenuItem) {
  b.SubObject<TBitmap>("Bitmap", &TMenuItem::Bitmap).Stored = [](const TObject* o) {
    return static_cast<const TMenuItem*>(o)->Bitmap()->HasContent();
  };
  b.Property("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption, Variant(""));
  b.Property("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked, Variant(false));
  b.Property("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled, Variant(true));
  b.Property("Hint", &TMenuItem::Hint, &TMenuItem::SetHint, Variant(""));
  b.Property("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex, Variant(-1));
  b.Property("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut, Variant(0));
  b.Property("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible, Variant(true));
  b.Event<TNotifyEvent>("OnClick", &TMenuItem::OnClick);
}

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), fBitmap(std::make_unique<TBitmap>()) {
  fBitmap->SetOwner(this);
  fBitmap->OnChange = [this](TObject*) { MenuChanged(TMenuChange::Image); };
}

TMenuItem::~TMenuItem() {
  Destroying();
  while (!fItems.empty()) {
    TMenuItem* child = fItems.back();
    fItems.pop_back();
    // The link is cut before the delete, so the child's destructor does not call Remove on this
    // half-destroyed parent.
    child->fParent = nullptr;
    child->BeforeDestruction();
    delete child;
  }
  if (fParent != nullptr) fParent->Remove(this);
}

// Insert and Remove call this on the parent and pass the child. Items outside a menu, or in one
// whose peer does not exist yet, change silently.
void TMenuItem::MenuChanged(TMenuChange change, TMenuItem* item) {
  if (HasState(csDestroying)) return;
  if (TMenu* menu = GetParentMenu(); menu != nullptr && menu->Peer() != nullptr) menu->Peer()->ItemChanged(item, change);
}

void TMenuItem::SetCaption(const std::string& value) {
  if (value == fCaption) return;
  fCaption = value;
  MenuChanged(TMenuChange::Caption);
}

void TMenuItem::SetShortCut(int value) {
  // Cut to 16 bits before comparing, so a value that differs only in higher bits is no change.
  value &= 0xFFFF;
  if (value == fShortCut) return;
  fShortCut = value;
  MenuChanged(TMenuChange::ShortCut);
}

void TMenuItem::SetEnabled(bool value) {
  if (value == fEnabled) return;
  fEnabled = value;
  MenuChanged(TMenuChange::Enabled);
}

void TMenuItem::SetVisible(bool value) {
  if (value == fVisible) return;
  fVisible = value;
  MenuChanged(TMenuChange::Visible);
}

void TMenuItem::SetChecked(bool value) {
  if (value == fChecked) return;
  fChecked = value;
  MenuChanged(TMenuChange::Checked);
}

void TMenuItem::SetImageIndex(int value) {
  if (value == fImageIndex) return;
  fImageIndex = value;
  MenuChanged(TMenuChange::Image);
}

TMenuItem* TMenuItem::Items(int index) const {
  if (index < 0 || index >= Count()) throw EMenuError("Menu index out of range");
  return fItems[index];
}

void TMenuItem::Insert(int index, TMenuItem* item) {
  if (item == nullptr) return;
  if (item->fParent != nullptr) throw EMenuError("Menu inserted twice");
  if (index < 0 || index > Count()) throw EMenuError("Menu index out of range");
  // Climbing from this item catches both the item itself and its ancestors. Such a cycle would
  // keep GetParentMenu climbing forever.
  for (const TMenuItem* p = this; p != nullptr; p = p->fParent)
    if (p == item) throw EMenuError("A menu item cannot be inserted into itself");
  fItems.insert(fItems.begin() + index, item);
  item->fParent = this;
  MenuChanged(TMenuChange::Inserted, item);
}

void TMenuItem::Remove(TMenuItem* item) {
  if (std::find(fItems.begin(), fItems.end(), item) == fItems.end()) throw EMenuError("Menu item not found");
  // Told while the item still stands in its place, which the peer finds it by.
  MenuChanged(TMenuChange::Removing, item);
  // Looked up afresh, so no iterator is held across the call to the peer.
  fItems.erase(std::find(fItems.begin(), fItems.end(), item));
  item->fParent = nullptr;
}

// Only detaches the item, which the caller must then free or insert elsewhere; Clear also frees.
void TMenuItem::Delete(int index) {
  TMenuItem* item = Items(index);
  Remove(item);
}

void TMenuItem::Clear() {
  while (!fItems.empty()) {
    TMenuItem* child = fItems.back();
    Remove(child);
    child->Free();
  }
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  auto it = std::find(fItems.begin(), fItems.end(), item);
  return it == fItems.end() ? -1 : static_cast<int>(it - fItems.begin());
}

// Searches direct children only and returns the first match, ignoring case and accelerator marks:
// "open" finds "&Open".
TMenuItem* TMenuItem::Find(const std::string& caption) const {
  std::string wanted = StripAmpersands(caption);
  for (TMenuItem* item : fItems)
    if (strcasecmp(StripAmpersands(item->fCaption).c_str(), wanted.c_str()) == 0) return item;
  return nullptr;
}

int TMenuItem::MenuIndex() const { return fParent == nullptr ? -1 : fParent->IndexOf(this); }

void TMenuItem::SetMenuIndex(int index) {
  if (fParent == nullptr) return;
  // Saved because Remove clears fParent.
  TMenuItem* parent = fParent;
  int count = parent->Count();
  if (index < 0) index = 0;
  // The count still includes this item. With three items, index 9 becomes 2; Remove leaves two,
  // and Insert at 2 appends.
  if (index >= count) index = count - 1;
  if (index == MenuIndex()) return;
  parent->Remove(this);
  parent->Insert(index, this);
}

TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* item = this;
  while (item->fParent != nullptr) item = item->fParent;
  return item->fMenu;
}

void TMenuItem::Click() {
  if (!fEnabled) return;
  FireEvent(OnClick, this);
}

TComponent* TMenuItem::GetParentComponent() const {
  // Top-level items name the menu as their parent, not its root item; SetParentComponent does the
  // reverse through Items().
  if (fParent != nullptr && fParent->fMenu != nullptr) return fParent->fMenu;
  return fParent;
}

void TMenuItem::SetParentComponent(TComponent* parent) {
  // Detached first, since Insert raises for an item that still has a parent.
  if (fParent != nullptr) fParent->Remove(this);
  if (parent == nullptr) return;
  if (auto* menu = dynamic_cast<TMenu*>(parent)) menu->Items()->Add(this);
  else if (auto* item = dynamic_cast<TMenuItem*>(parent)) item->Add(this);
}

void TMenuItem::GetChildren(const TGetChildProc& proc, TComponent* root) const {
  for (TMenuItem* item : fItems)
    if (item->Owner() == root) proc(item);
}

// ---- TMenu --------------------------------------------------------------------------

RTL_IMPLEMENT_CLASS(TMenu) {}
RTL_IMPLEMENT_CLASS(TMainMenu) {}
RTL_IMPLEMENT_CLASS(TPopupMenu) {}

TMenu::TMenu(TComponent* owner) : TComponent(owner), fItems(new TMenuItem(nullptr)) { fItems->fMenu = this; }

TMenu::~TMenu() {
  Destroying();
  DestroyPeer();
  // Cut before the items go, so none of them can reach this menu through GetParentMenu while being
  // freed.
  fItems->fMenu = nullptr;
  fItems->Free();
}

namespace {

TMenuItem* FindShortCut(const TMenuItem* parent, TShortCut shortCut) {
  for (int i = 0; i < parent->Count(); ++i) {
    TMenuItem* item = parent->Items(i);
    // A hidden or disabled item also shuts off its whole submenu.
    if (!item->Visible() || !item->Enabled()) continue;
    if (item->ShortCut() == shortCut) return item;
    if (TMenuItem* found = FindShortCut(item, shortCut)) return found;
  }
  return nullptr;
}

}  // namespace

TMenuItem* TMenu::FindItemByShortCut(TShortCut shortCut) const {
  // Items without a shortcut hold 0, so searching for it would match the first of them.
  if (shortCut == 0) return nullptr;
  return FindShortCut(fItems, shortCut);
}

// True tells the caller that an item took the key.
bool TMenu::IsShortCut(uint16_t key, unsigned shift) {
  TMenuItem* item = FindItemByShortCut(::ShortCut(key, shift));
  if (item == nullptr) return false;
  item->Click();
  return true;
}

void TMenu::HandleNeeded() {
  if (fPeer == nullptr) fPeer = WidgetSet().CreateMenuPeer(this);
}

void TMenu::BeforeDestruction() {
  // The destructor calls DestroyPeer again, so that method must tolerate a peer already gone.
  DestroyPeer();
  TComponent::BeforeDestruction();
}

void TMenu::GetChildren(const TGetChildProc& proc, TComponent* root) const { fItems->GetChildren(proc, root); }
