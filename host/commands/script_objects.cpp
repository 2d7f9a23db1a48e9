// Components as a script sees them: a proxy that reads any published property by name,
// finds owned components by name, and makes the scripted user's gestures. Which
// gesture a control takes follows from its class, so every dialog is scriptable as it
// stands.
#include <functional>
#include <string>
#include <vector>

#include "db/dbctrls.h"
#include "db/dbgrids.h"
#include "db/db_user_input.h"
#include "host/ide/designed_form.h"
#include "host/commands/script_state.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"
#include "rtl/typinfo.h"
#include "vcl/checklst.h"
#include "vcl/comctrls.h"
#include "vcl/controls.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/grids.h"
#include "vcl/menus.h"
#include "vcl/scripted_user.h"
#include "vcl/stdctrls.h"
#include "vcl/user_input.h"
#include "vcl/valedit.h"

namespace zorv {

namespace {

// The registry key of the proxies' metatable. OpenComponentProxies creates it, PushProxy sets it
// and CheckProxy tests for it, which is how a proxy is told from any other Lua value.
constexpr const char* kComponentMeta = "zorv.component";

// The proxy's block. Sub is an owned sub-object of Component (a Font, a collection),
// valid as long as the component lives; null for the component itself.
struct TProxy {
  // Not owned, and it may dangle: a form can be destroyed while the script still holds the proxy.
  // Go through CheckProxy before following it.
  TComponent* Component;
  // What the watch gave for this component when the proxy was made. The address alone is not
  // enough, as a new component may be allocated where a destroyed one stood.
  uint64_t Id;
  TObject* Sub;
};

// Gives "bbtn_Ok (TBitBtn)" for a named component and the class name alone for an unnamed one. It
// reads the component, so it must be alive; for a proxy that may be dead use DescriptionOf.
std::string Describe(const TComponent* c) {
  return c->Name().empty() ? c->ClassName() : c->Name() + " (" + c->ClassName() + ")";
}

// Leaves one new userdata on the stack. The description goes into its user value now, while the
// component can still be asked, so that messages about a destroyed one can name it. The metatable
// is set last: until the block is filled, CheckProxy does not take it for a proxy. The block owns
// nothing, so the metatable needs no __gc.
void PushProxy(lua_State* L, TComponent* component, TObject* sub, const std::string& description) {
  auto* proxy = static_cast<TProxy*>(lua_newuserdatauv(L, sizeof(TProxy), 1));
  proxy->Component = component;
  proxy->Id = StateOf(L).Watch->Track(component);
  proxy->Sub = sub;
  lua_pushlstring(L, description.data(), description.size());
  lua_setiuservalue(L, -2, 1);
  luaL_setmetatable(L, kComponentMeta);
}

// Reads the text stored by PushProxy and not the component, so it works on a dead proxy. A value
// without such a text gives "?". The text is copied before the pop, since Lua may collect a string
// that has left the stack.
std::string DescriptionOf(lua_State* L, int index) {
  lua_getiuservalue(L, index, 1);
  std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
  lua_pop(L, 1);
  return text;
}

// The gate to every use of the component: it raises for a value that is no proxy and for a
// component that is gone. The pointer it returns belongs to the userdata and holds while that
// value stays on the stack.
TProxy* CheckProxy(lua_State* L, int index) {
  auto* proxy = static_cast<TProxy*>(luaL_testudata(L, index, kComponentMeta));
  if (proxy == nullptr)
    throw EScriptUsage(std::string("expected a component, not ") + luaL_typename(L, index) +
                       " (call its methods with ':', as in dlg.bbtn_Ok:click())");
  // Nothing may follow proxy->Component before this test passes, which is why the message takes
  // its name from DescriptionOf and not from Describe.
  if (!StateOf(L).Watch->Alive(proxy->Component, proxy->Id))
    throw EScriptUsage(DescriptionOf(L, index) + " no longer exists (its form was closed or destroyed)");
  return proxy;
}

TObject* TargetOf(const TProxy* proxy) { return proxy->Sub ? proxy->Sub : proxy->Component; }

// The control of the proxy as class T, or a usage error naming what the gesture takes.
template <typename T>
T* As(lua_State* L, int index, const char* gesture, const char* takes) {
  TProxy* proxy = CheckProxy(L, index);
  // A proxy of a sub-object is refused whatever its owner is. Without this test a gesture on an
  // edit's Font would be made on the edit itself.
  auto* typed = proxy->Sub ? nullptr : dynamic_cast<T*>(proxy->Component);
  if (typed == nullptr) throw EScriptUsage(std::string(gesture) + ": " + DescriptionOf(L, index) + " is not " + takes);
  return typed;
}

// The component owned (directly, or by what it owns, as a frame's) of that name.
TComponent* FindOwned(const TComponent* owner, const std::string& name) {
  // A direct match wins over a nested one. With Edit1 on the dialog and another Edit1 in its
  // frame, the dialog's own is found; among nested ones the first branch in ownership order wins.
  if (TComponent* direct = owner->FindComponent(name)) return direct;
  for (int i = 0; i < owner->ComponentCount(); ++i)
    if (TComponent* deep = FindOwned(owner->Components(i), name)) return deep;
  return nullptr;
}

// Takes the form itself or any control on one. A component that is neither, such as a menu item,
// or a control without a parent form ends in the usage error.
TCustomForm* FormOf(lua_State* L, int index, const char* gesture) {
  TComponent* c = CheckProxy(L, index)->Component;
  if (auto* form = dynamic_cast<TCustomForm*>(c)) return form;
  if (auto* control = dynamic_cast<TControl*>(c))
    if (TCustomForm* form = GetParentForm(control)) return form;
  throw EScriptUsage(std::string(gesture) + ": " + Describe(c) + " is on no form");
}

// True for Lua's integer subtype alone: 2 passes, 2.0 and "2" do not. Hence choose(2) takes the
// item at index 2, while choose("2") looks for the item whose text is 2.
bool IsWholeNumber(lua_State* L, int index) { return lua_isinteger(L, index) != 0; }

// Compares exactly, byte for byte. Of equal items the first is found; -1 means none.
int IndexOfText(TStrings* items, const std::string& text) {
  for (int i = 0; i < items->Count(); ++i)
    if (items->Strings(i) == text) return i;
  return -1;
}

// ---------------------------------------------------------------- reading properties

bool IsShortCutProperty(const TPropInfo& info) {
  // The kind says only Integer, so a key combination is recognised by the property's name.
  return info.Kind == TPropKind::Integer && (SameText(info.Name, "ShortCut") || SameText(info.Name, "HotKey"));
}

// Pushes exactly one value in every case, nil included, as the callers return 1 to Lua without
// looking at it. The target may be a sub-object, while proxy->Component stays the component that
// holds it.
void PushProperty(lua_State* L, TProxy* proxy, TObject* target, const TPropInfo& info) {
  switch (info.Kind) {
    case TPropKind::Object:
    case TPropKind::Collection: {
      TObject* value = info.GetObject ? info.GetObject(target) : nullptr;
      if (value == nullptr) {
        lua_pushnil(L);
      } else if (auto* component = dynamic_cast<TComponent*>(value); component && !info.OwnedObject) {
        // A component that is merely referred to has a life of its own, so it gets its own proxy
        // with its own id in the watch.
        PushComponent(L, component);
      } else {
        // The value lives inside the holder, so the holder is what gets watched. A sub-object of a
        // sub-object is tied to the same component. The description reads like "Font of Edit1
        // (TEdit)".
        PushProxy(L, proxy->Component, value, info.Name + " of " + Describe(proxy->Component));
      }
      return;
    }
    case TPropKind::Method: {
      // An event reads as the name of its handler, or nil when none is assigned.
      const TMethodRef method = info.GetMethod ? info.GetMethod(target) : TMethodRef{};
      if (method.Name.empty())
        lua_pushnil(L);
      else
        lua_pushstring(L, method.Name.c_str());
      return;
    }
    case TPropKind::Integer: {
      // Read as a plain number first, then made readable: key combinations as text, values with an
      // identifier as that identifier, the rest as the number. One property can therefore give a
      // string for one value and an integer for another.
      const int value = GetPropValue(target, info.Name, false).AsInteger();
      std::string ident;
      if (IsShortCutProperty(info)) {
        lua_pushstring(L, ShortCutToText(static_cast<TShortCut>(value)).c_str());
      } else if (info.IntIdents && info.IntIdents->ToIdent(value, ident)) {
        lua_pushstring(L, ident.c_str());
      } else {
        lua_pushinteger(L, value);
      }
      return;
    }
    default: PushVariant(L, GetPropValue(target, info.Name, true));
  }
}

// Reads a property (or an undeclared one the form file gave, or an owned component) by
// name; false when there is none.
bool PushMember(lua_State* L, TProxy* proxy, const std::string& key) {
  // The order decides between equal names: ClassName, then a published property, then a kept one,
  // then an owned component. On false nothing has been pushed, so the caller must raise and not
  // return a value.
  TObject* target = TargetOf(proxy);
  if (key == "ClassName") {
    lua_pushstring(L, target->ClassName().c_str());
    return true;
  }
  if (const TPropInfo* info = GetPropInfo(target, key)) {
    PushProperty(L, proxy, target, *info);
    return true;
  }
  if (const TExtraProp* kept = target->FindExtraProp(key)) {
    PushVariant(L, KeptValue(*kept));
    return true;
  }
  if (proxy->Sub == nullptr)
    if (TComponent* owned = FindOwned(proxy->Component, key)) {
      PushComponent(L, owned);
      return true;
    }
  return false;
}

// Because methods come first, a property with a method's name is reached through property().
// Methods are found on a dead proxy too; its call then raises in CheckProxy.
int ProxyIndex(lua_State* L) {
  const std::string key = ArgString(L, 2, "a component's field");
  // Methods first: they live in the metatable's method table.
  lua_getmetatable(L, 1);
  lua_getfield(L, -1, "methods");
  lua_pushlstring(L, key.data(), key.size());
  // The raw read keeps the lookup to the method table itself, so a missing name gives nil without
  // running any metamethod.
  lua_rawget(L, -2);
  if (!lua_isnil(L, -1)) return 1;
  // Drops the nil, the method table and the metatable, which leaves the stack with the two
  // arguments.
  lua_pop(L, 3);
  TProxy* proxy = CheckProxy(L, 1);
  if (PushMember(L, proxy, key)) return 1;
  throw EScriptUsage(DescriptionOf(L, 1) + " has no property or component '" + key + "'");
}

// Every assignment raises. The proxy is not checked for life first, so a dead one gets this same
// answer.
int ProxyNewIndex(lua_State* L) {
  const std::string key = ArgString(L, 2, "a component's field");
  throw EScriptUsage(DescriptionOf(L, 1) + "." + key + " cannot be set by a script: act as a user would, through a gesture");
}

// Returns the stored description, so printing a proxy works after its component is gone.
int ProxyToString(lua_State* L) {
  lua_getiuservalue(L, 1, 1);
  return 1;
}

// Each read of a field makes a new userdata, so without this dlg.bbtn_Ok == dlg.bbtn_Ok would be
// false. Pointers are compared but not followed, so dead proxies compare without an error. Lua's
// table keys do not use __eq: two proxies of one component are two keys.
int ProxyEquals(lua_State* L) {
  auto* a = static_cast<TProxy*>(luaL_testudata(L, 1, kComponentMeta));
  auto* b = static_cast<TProxy*>(luaL_testudata(L, 2, kComponentMeta));
  lua_pushboolean(L, a && b && a->Id == b->Id && a->Component == b->Component && a->Sub == b->Sub);
  return 1;
}

// ---------------------------------------------------------------- reads

int MProperty(lua_State* L) {
  TProxy* proxy = CheckProxy(L, 1);
  const std::string name = ArgString(L, 2, "property: the name");
  // The same lookup as a field read, less the methods: property("items") reaches a published
  // property that the method of that name hides.
  if (!PushMember(L, proxy, name)) throw EScriptUsage(DescriptionOf(L, 1) + " has no property '" + name + "'");
  return 1;
}

int MComponent(lua_State* L) {
  TProxy* proxy = CheckProxy(L, 1);
  const std::string name = ArgString(L, 2, "component: the name");
  // Skips the properties, so it finds an owned component that a property of the same name hides
  // from a field read.
  TComponent* owned = proxy->Sub ? nullptr : FindOwned(proxy->Component, name);
  if (owned == nullptr) throw EScriptUsage(DescriptionOf(L, 1) + " has no component '" + name + "'");
  PushComponent(L, owned);
  return 1;
}

// Lists what the component owns directly, though component() also searches deeper. An unnamed
// component gives an empty string and keeps its place in the list.
int MComponents(lua_State* L) {
  TComponent* c = CheckProxy(L, 1)->Component;
  lua_createtable(L, c->ComponentCount(), 0);
  for (int i = 0; i < c->ComponentCount(); ++i) {
    lua_pushstring(L, c->Components(i)->Name().c_str());
    lua_rawseti(L, -2, i + 1);
  }
  return 1;
}

// Lua's lists start at 1 and the gestures count from 0: the item at items()[3] is chosen with
// choose(2).
void PushLines(lua_State* L, TStrings* lines) {
  lua_createtable(L, lines->Count(), 0);
  for (int i = 0; i < lines->Count(); ++i) {
    const std::string line = lines->Strings(i);
    lua_pushlstring(L, line.data(), line.size());
    lua_rawseti(L, -2, i + 1);
  }
}

// Returns the control's own list, not a copy, so use it before anything can change or destroy the
// control. The parameter is the script's method name, for the message.
TStrings* ItemsOf(lua_State* L, const char* what) {
  TProxy* proxy = CheckProxy(L, 1);
  if (auto* list = dynamic_cast<TCustomListControl*>(proxy->Component)) return list->Items();
  if (auto* group = dynamic_cast<TCustomRadioGroup*>(proxy->Component)) return group->Items();
  if (auto* memo = dynamic_cast<TCustomMemo*>(proxy->Component)) return memo->Lines();
  throw EScriptUsage(std::string(what) + ": " + DescriptionOf(L, 1) + " has no items (combo, radio group, list, memo)");
}

int MItems(lua_State* L) {
  // A menu item's items are its sub-items' captions, as the menu shows them.
  if (auto* item = dynamic_cast<TMenuItem*>(CheckProxy(L, 1)->Component)) {
    // One level only: the entries of a nested submenu are read by calling items() on that
    // sub-item.
    lua_createtable(L, item->Count(), 0);
    for (int i = 0; i < item->Count(); ++i) {
      lua_pushstring(L, item->Items(i)->Caption().c_str());
      lua_rawseti(L, -2, i + 1);
    }
    return 1;
  }
  PushLines(L, ItemsOf(L, "items"));
  return 1;
}

// What a control shows as its text: an edit's text, a drop-down's chosen item, a
// data-aware control's field as shown (they publish no Text property to read).
int MText(lua_State* L) {
  auto* control = dynamic_cast<TControl*>(CheckProxy(L, 1)->Component);
  if (control == nullptr) throw EScriptUsage("text: " + DescriptionOf(L, 1) + " is not a control");
  const std::string text = control->Text();
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

// Differs from items() on a menu item, which ItemsOf refuses.
int MLines(lua_State* L) {
  PushLines(L, ItemsOf(L, "lines"));
  return 1;
}

int MChecked(lua_State* L) {
  auto* list = As<TCheckListBox>(L, 1, "checked", "a check list box");
  const int64_t index = ArgInteger(L, 2, "checked: the line (0 is the first)");
  // Tested while still 64 bits wide: 4294967296 would narrow to 0 and pass as the first line.
  if (index < 0 || index >= list->Items()->Count())
    throw EScriptUsage("checked: " + list->Name() + " has no line " + std::to_string(index));
  lua_pushboolean(L, list->Checked(static_cast<int>(index)));
  return 1;
}

// Expects the table on top of the stack; once the value is pushed the table is at -2. The table is
// on top again afterwards.
void SetField(lua_State* L, const std::string& key, const std::string& value) {
  lua_pushlstring(L, value.data(), value.size());
  lua_setfield(L, -2, key.c_str());
}

int MRows(lua_State* L) {
  TProxy* proxy = CheckProxy(L, 1);
  if (auto* grid = dynamic_cast<TDBGrid*>(proxy->Component)) {
    lua_createtable(L, grid->DataRowCount(), 0);
    for (int record = 0; record < grid->DataRowCount(); ++record) {
      lua_createtable(L, 0, grid->DataColCount());
      // Cells are keyed by column title, so of two columns with the same title the later one's
      // text stays.
      for (int col = 0; col < grid->DataColCount(); ++col) SetField(L, grid->ColumnTitle(col), grid->CellText(col, record));
      lua_rawseti(L, -2, record + 1);
    }
    return 1;
  }
  if (auto* list = dynamic_cast<TValueListEditor*>(proxy->Component)) {
    TStrings* strings = list->Strings();
    lua_createtable(L, strings->Count(), 0);
    for (int i = 0; i < strings->Count(); ++i) {
      const std::string key = strings->Names(i);
      const std::string value = strings->ValueFromIndex(i);
      // Each row can be read both ways: rows()[1].key and rows()[1][1] are the same text, and
      // .value matches [2].
      lua_createtable(L, 2, 2);
      SetField(L, "key", key);
      SetField(L, "value", value);
      lua_pushlstring(L, key.data(), key.size());
      lua_rawseti(L, -2, 1);
      lua_pushlstring(L, value.data(), value.size());
      lua_rawseti(L, -2, 2);
      lua_rawseti(L, -2, i + 1);
    }
    return 1;
  }
  throw EScriptUsage("rows: " + DescriptionOf(L, 1) + " is not a data grid or a value list");
}

// ---------------------------------------------------------------- gestures
// Each gesture is the user's input through the component library's one path
// (vcl/user_input.h), the same on every widgetset; a script names items, lines and
// keys by their text where a window system would give their place.

// The place of an item of that text, or the refusal "<action>: <control> has no <what> '<text>'".
int PlaceOf(const std::string& action, const TComponent* c, const TStrings* items, const std::string& text,
            const char* what) {
  const int index = items->IndexOf(text);
  // The code counts on Refuse not returning; otherwise -1 would go on as a place.
  if (index < 0) UserInput::Refuse(action, c, std::string("has no ") + what + " '" + text + "'");
  return index;
}

// The gesture made through the scripted user, who delivers it as its widgetset's input
// (inModel: the same input through the input path alone).
void Perform(lua_State* L, TGesture::TKind kind, TComponent* target, const std::function<void()>& inModel,
             const std::function<void(TGesture&)>& details = nullptr) {
  TGesture gesture;
  gesture.Kind = kind;
  gesture.Target = target;
  // Fills in what the kind needs beyond its target, such as an index or a text. It runs before the
  // gesture is handed over.
  if (details) details(gesture);
  // The gesture and inModel describe the same input twice, so a change to one must be made in the
  // other. Several callers' closures refer to their own local text, so inModel must not be kept
  // beyond this call. A gesture can destroy its target: none of the callers touches the component
  // afterwards, and new ones must not either.
  StateOf(L).User.Perform(gesture, inModel);
}

using K = TGesture::TKind;

// A menu item has its own kind of gesture, as it is a component but not handled as a control.
int MClick(lua_State* L) {
  TComponent* c = CheckProxy(L, 1)->Component;
  if (auto* item = dynamic_cast<TMenuItem*>(c))
    Perform(L, K::ClickMenu, item, [item] { UserInput::ClickMenu(item); });
  else if (auto* control = dynamic_cast<TControl*>(c))
    Perform(L, K::Click, control, [control] { UserInput::Click(control); });
  else
    throw EScriptUsage("click: " + Describe(c) + " is not a control or a menu item");
  return 0;
}

int MDblClick(lua_State* L) {
  auto* control = As<TControl>(L, 1, "dblclick", "a control");
  Perform(L, K::DblClick, control, [control] { UserInput::DblClick(control); });
  return 0;
}

int MType(lua_State* L) {
  TComponent* c = CheckProxy(L, 1)->Component;
  const std::string text = ArgString(L, 2, "type: the text");
  // Refers to the local text; this is sound because Perform calls it before returning.
  auto withText = [&text](TGesture& g) { g.Text = text; };
  if (auto* combo = dynamic_cast<TCustomComboBox*>(c))
    Perform(L, K::TypeText, combo, [combo, &text] { UserInput::TypeText(combo, text); }, withText);
  else if (auto* edit = dynamic_cast<TCustomEdit*>(c))
    Perform(L, K::TypeText, edit, [edit, &text] { UserInput::TypeText(edit, text); }, withText);
  else
    throw EScriptUsage("type: " + Describe(c) + " is not an edit or a combo box");
  return 0;
}

int MChoose(lua_State* L) {
  TComponent* c = CheckProxy(L, 1)->Component;
  const bool byIndex = IsWholeNumber(L, 2);
  const std::string text = byIndex ? std::string() : ArgString(L, 2, "choose: the item (its index from 0, or its text)");
  // -1 is a filler for the case by text, where the place is looked up below per class.
  const int index = byIndex ? static_cast<int>(lua_tointeger(L, 2)) : -1;
  auto choose = [L, c](int at, const std::function<void()>& inModel) {
    Perform(L, K::Choose, c, inModel, [at](TGesture& g) { g.Index = at; });
  };
  if (auto* combo = dynamic_cast<TCustomComboBox*>(c)) {
    const int at = byIndex ? index : PlaceOf("Choose", combo, combo->Items(), text, "item");
    choose(at, [combo, at] { UserInput::Choose(combo, at); });
  } else if (auto* group = dynamic_cast<TCustomRadioGroup*>(c)) {
    const int at = byIndex ? index : PlaceOf("Choose", group, group->Items(), text, "item");
    choose(at, [group, at] { UserInput::Choose(group, at); });
  } else if (auto* list = dynamic_cast<TCustomListBox*>(c)) {
    // A list box matches the exact text through IndexOfText and raises its own usage error, where
    // the other two go through PlaceOf. A negative index given by the script ends in that error
    // too.
    const int at = byIndex ? index : IndexOfText(list->Items(), text);
    if (at < 0) throw EScriptUsage("choose: " + Describe(c) + " has no item '" + text + "'");
    choose(at, [list, at] { UserInput::Choose(list, at); });
  } else {
    throw EScriptUsage("choose: " + Describe(c) + " is not a combo box, radio group or list");
  }
  return 0;
}

int MTick(lua_State* L) {
  auto* box = As<TCustomCheckBox>(L, 1, "tick", "a check box");
  const bool ticked = ArgBoolean(L, 2, true);
  Perform(L, K::Tick, box, [box, ticked] { UserInput::Tick(box, ticked); }, [ticked](TGesture& g) { g.Ticked = ticked; });
  return 0;
}

int MTickLine(lua_State* L) {
  auto* list = As<TCheckListBox>(L, 1, "tick_line", "a check list box");
  const bool ticked = ArgBoolean(L, 3, true);
  // A text is turned into its place here, since the gesture carries an index and no text for the
  // line.
  const int line =
      IsWholeNumber(L, 2)
          ? static_cast<int>(lua_tointeger(L, 2))
          : PlaceOf("TickLine", list, list->Items(), ArgString(L, 2, "tick_line: the line (its index from 0, or its text)"), "line");
  Perform(L, K::TickLine, list, [list, line, ticked] { UserInput::TickLine(list, line, ticked); },
          [line, ticked](TGesture& g) {
            g.Index = line;
            g.Ticked = ticked;
          });
  return 0;
}

// The index must be in range, which both callers ensure. The model path takes the page and the
// gesture its index, both from this one number.
void SelectPage(lua_State* L, TPageControl* pages, int index) {
  TTabSheet* page = pages->Pages(index);
  Perform(L, K::SelectPage, pages, [pages, page] { UserInput::SelectPage(pages, page); },
          [index](TGesture& g) { g.Index = index; });
}

int MPage(lua_State* L) {
  auto* pages = As<TPageControl>(L, 1, "page", "a page control");
  if (IsWholeNumber(L, 2)) {
    const int index = static_cast<int>(lua_tointeger(L, 2));
    // Must not fall through: SelectPage would ask for a page that does not exist.
    if (index < 0 || index >= pages->PageCount()) UserInput::Refuse("SwitchPage", pages, "has no page " + std::to_string(index));
    SelectPage(L, pages, index);
    return 0;
  }
  const std::string name = ArgString(L, 2, "page: the page (its index from 0, its name or its caption)");
  for (int i = 0; i < pages->PageCount(); ++i) {
    TTabSheet* page = pages->Pages(i);
    // Pages are tried in order and name and caption count alike: if page 0 has the caption
    // "General" and page 1 the name, page 0 is selected.
    if (SameText(page->Name(), name) || page->Caption() == name) {
      SelectPage(L, pages, i);
      return 0;
    }
  }
  throw EScriptUsage("page: " + pages->Name() + " has no page '" + name + "'");
}

// A data grid is tested first, so it gets PickRow even where it is a TCustomGrid as well. There
// the model path uses the row alone, though the gesture carries the column too. Row 1 is the first
// record, so row n here is rows()[n].
int MSelectCell(lua_State* L) {
  TComponent* c = CheckProxy(L, 1)->Component;
  const int col = static_cast<int>(ArgInteger(L, 2, "select_cell: the column"));
  const int row = static_cast<int>(ArgInteger(L, 3, "select_cell: the row"));
  auto cell = [col, row](TGesture& g) {
    g.Col = col;
    g.Row = row;
  };
  if (auto* grid = dynamic_cast<TDBGrid*>(c))
    // The grid's row: the first record is row 1, under the titles.
    Perform(L, K::PickRow, grid, [grid, row] { UserInput::PickRow(grid, row); }, cell);
  else if (auto* grid = dynamic_cast<TCustomGrid*>(c))
    Perform(L, K::SelectCell, grid, [grid, col, row] { UserInput::SelectCell(grid, col, row); }, cell);
  else
    throw EScriptUsage("select_cell: " + Describe(c) + " is not a grid");
  return 0;
}

// The text must be the one inModel uses, so that the gesture and the model path write the same
// value.
void EditCell(lua_State* L, TComponent* c, int col, int row, const std::string& text, const std::function<void()>& inModel) {
  Perform(L, K::EditCell, c, inModel, [col, row, &text](TGesture& g) {
    g.Col = col;
    g.Row = row;
    g.Text = text;
  });
}

int MEditCell(lua_State* L) {
  TComponent* c = CheckProxy(L, 1)->Component;
  const int col = static_cast<int>(ArgInteger(L, 2, "edit_cell: the column"));
  const int row = static_cast<int>(ArgInteger(L, 3, "edit_cell: the row"));
  const std::string text = ArgString(L, 4, "edit_cell: the text");
  if (auto* grid = dynamic_cast<TDBGrid*>(c))
    EditCell(L, grid, col, row, text, [grid, col, row, &text] { UserInput::EditCell(grid, col, row, text); });
  else if (auto* list = dynamic_cast<TValueListEditor*>(c))
    EditCell(L, list, col, row, text, [list, col, row, &text] { UserInput::EditCell(list, col, row, text); });
  else
    throw EScriptUsage("edit_cell: " + Describe(c) + " is not a data grid or a value list");
  return 0;
}

// Finds the row by its key and edits column 1, the value's column. The key is looked up before the
// text argument is read, so an unknown key is reported first.
int MEditValue(lua_State* L) {
  auto* list = As<TValueListEditor>(L, 1, "edit_value", "a value list");
  const std::string key = ArgString(L, 2, "edit_value: the key");
  int row = 0;
  if (!list->FindRow(key, row)) UserInput::Refuse("EditValue", list, "has no key '" + key + "'");
  const std::string text = ArgString(L, 3, "edit_value: the text");
  EditCell(L, list, 1, row, text, [list, row, &text] { UserInput::EditCell(list, 1, row, text); });
  return 0;
}

int MDeleteRow(lua_State* L) {
  auto* list = As<TValueListEditor>(L, 1, "delete_row", "a value list");
  const int row = static_cast<int>(ArgInteger(L, 2, "delete_row: the row"));
  Perform(L, K::DeleteRow, list, [list, row] { UserInput::DeleteRow(list, row); }, [row](TGesture& g) { g.Row = row; });
  return 0;
}

// The key goes to the form, not to a control: edit:enter() presses Return in the form that edit is
// on.
void PressKey(lua_State* L, TCustomForm* form, uint16_t key, unsigned shift) {
  Perform(L, K::PressKey, form, [form, key, shift] { UserInput::PressKey(form, key, shift); },
          [key, shift](TGesture& g) {
            g.Key = key;
            g.Shift = shift;
          });
}

int MEnter(lua_State* L) {
  PressKey(L, FormOf(L, 1, "enter"), VK_RETURN, 0);
  return 0;
}

int MEsc(lua_State* L) {
  PressKey(L, FormOf(L, 1, "esc"), VK_ESCAPE, 0);
  return 0;
}

// Unlike enter and esc, this takes the form alone: a control on it is refused, so that a script
// cannot close a window through one of its buttons by mistake.
int MClose(lua_State* L) {
  auto* form = As<TCustomForm>(L, 1, "close", "a form");
  Perform(L, K::CloseWindow, form, [form] { UserInput::CloseWindow(form); });
  return 0;
}

int MHotKey(lua_State* L) {
  TComponent* c = CheckProxy(L, 1)->Component;
  const std::string text = ArgString(L, 2, "hotkey: the keys");
  const TShortCut shortCut = TextToShortCut(text);
  // Zero is the result for a text that names no keys, so it cannot go on as a key.
  if (shortCut == 0) throw EScriptUsage("hotkey: '" + text + "' is no key combination (e.g. \"Ctrl+Shift+R\")");
  // The low byte is the virtual key and the modifiers are bits above it. "Ctrl+Shift+R" gives key
  // 0x52, the code of R, and a shift state of ssShift and ssCtrl.
  const uint16_t key = shortCut & 0xFF;
  const unsigned shift =
      ((shortCut & scShift) ? ssShift : 0u) | ((shortCut & scCtrl) ? ssCtrl : 0u) | ((shortCut & scAlt) ? ssAlt : 0u);
  // A hot key control takes the combination as its own input; for any other component it goes to
  // the form.
  if (auto* hotKey = dynamic_cast<THotKey*>(c))
    Perform(L, K::PressHotKey, hotKey, [hotKey, key, shift] { UserInput::PressHotKey(hotKey, key, shift); },
            [key, shift](TGesture& g) {
              g.Key = key;
              g.Shift = shift;
            });
  else
    PressKey(L, FormOf(L, 1, "hotkey"), key, shift);
  return 0;
}

int MMouseOver(lua_State* L) {
  auto* control = As<TControl>(L, 1, "mouse_over", "a control");
  Perform(L, K::MouseOver, control, [control] { UserInput::MouseOver(control); });
  return 0;
}

int MMouseOff(lua_State* L) {
  auto* control = As<TControl>(L, 1, "mouse_off", "a control");
  Perform(L, K::MouseOff, control, [control] { UserInput::MouseOff(control); });
  return 0;
}

int MPress(lua_State* L) {
  auto* navigator = As<TDBNavigator>(L, 1, "press", "a navigator");
  const std::string name = ArgString(L, 2, "press: the button (nbFirst, nbInsert, nbPost ...)");
  const std::vector<std::string>& names = NavigateButtonNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (SameText(names[i], name) || SameText(names[i], "nb" + name)) {
      // The position in the list of names becomes the button, so NavigateButtonNames must keep the
      // order of TNavigateBtn. A name may come without its prefix: "Post" matches "nbPost".
      const auto button = static_cast<TNavigateBtn>(i);
      Perform(L, K::PressButton, navigator, [navigator, button] { UserInput::PressButton(navigator, button); },
              [i](TGesture& g) { g.Index = static_cast<int>(i); });
      return 0;
    }
  throw EScriptUsage("press: '" + name + "' is no navigator button");
}

}  // namespace

// Makes a new proxy at each call; a null component becomes nil, which a script can test for.
void PushComponent(lua_State* L, TComponent* component) {
  if (component == nullptr) {
    lua_pushnil(L);
    return;
  }
  PushProxy(L, component, nullptr, Describe(component));
}

// For a proxy of a sub-object this is the component that holds it.
TComponent* CheckComponent(lua_State* L, int index) { return CheckProxy(L, index)->Component; }

// Must run before the first PushProxy on this Lua state: without the registered metatable a proxy
// would be a bare userdata that CheckProxy refuses.
void OpenComponentProxies(lua_State* L) {
  const luaL_Reg methods[] = {
      {"property", Bind<MProperty>},     {"component", Bind<MComponent>},   {"components", Bind<MComponents>},
      {"items", Bind<MItems>},           {"lines", Bind<MLines>},           {"checked", Bind<MChecked>},
      {"text", Bind<MText>},
      {"rows", Bind<MRows>},             {"click", Bind<MClick>},           {"dblclick", Bind<MDblClick>},
      {"type", Bind<MType>},             {"choose", Bind<MChoose>},         {"tick", Bind<MTick>},
      {"tick_line", Bind<MTickLine>},    {"page", Bind<MPage>},             {"select_cell", Bind<MSelectCell>},
      {"edit_cell", Bind<MEditCell>},    {"edit_value", Bind<MEditValue>},  {"delete_row", Bind<MDeleteRow>},
      {"enter", Bind<MEnter>},           {"esc", Bind<MEsc>},               {"close", Bind<MClose>},
      {"hotkey", Bind<MHotKey>},         {"mouse_over", Bind<MMouseOver>},  {"mouse_off", Bind<MMouseOff>},
      {"press", Bind<MPress>},           {nullptr, nullptr}};
  luaL_newmetatable(L, kComponentMeta);
  lua_newtable(L);
  luaL_setfuncs(L, methods, 0);
  // ProxyIndex looks the table up under this very name.
  lua_setfield(L, -2, "methods");
  lua_pushcfunction(L, Bind<ProxyIndex>);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, Bind<ProxyNewIndex>);
  lua_setfield(L, -2, "__newindex");
  // This one and __eq go in without Bind, as neither raises a usage error.
  lua_pushcfunction(L, ProxyToString);
  lua_setfield(L, -2, "__tostring");
  lua_pushcfunction(L, ProxyEquals);
  lua_setfield(L, -2, "__eq");
  // The registry keeps the metatable, so the stack is left as it was found.
  lua_pop(L, 1);
}

}  // namespace zorv
