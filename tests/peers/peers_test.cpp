// Peers hear every visible change: for each registered control class, setting each
// published property a user can see sends that change to the control's peer, read
// from the class's own published-property table.
#include <gtest/gtest.h>

#include <strings.h>

#include <set>
#include <string>
#include <vector>

#include "db/dbctrls.h"
#include "db/dbgrids.h"
#include "recording/recording.h"
#include "rtl/strings.h"
#include "rtl/typinfo.h"
#include "vcl/collection.h"
#include "vcl/comctrls.h"
#include "vcl/controls.h"
#include "vcl/dfm_reader.h"
#include "vcl/extctrls.h"
#include "vcl/stdctrls.h"
#include "vcl/forms.h"
#include "vcl/graphics.h"

namespace {

struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

// Published properties nobody sees: they send nothing. What they cause that is seen
// (a bound edit's text, a size an alignment or the constraints give) arrives as the
// change it is. Events send nothing either.
const std::set<std::string, CaseLess> kNotVisible = {
    "Name",         "Tag",           "TabOrder",   "TabStop",        "ParentShowHint", "ParentFont",
    "ParentColor",  "Constraints",   "Anchors",    "Align",          "AutoSize",       "ModalResult",
    "Cancel",       "DataSource",    "DataField",  "ListSource",     "ListField",      "KeyField",
    "FocusControl", "ActiveControl", "KeyPreview", "OldCreateOrder", "Scaled",         "PixelsPerInch",
    "TextHeight",   "MaxLength",     "AutoSelect", "WantReturns",    "WantTabs",       "ConfirmDelete",
    "InvalidKeys",  "Modifiers",     "PopupMenu",  "HelpContext",    "DropDownCount",  "AllowGrayed",
    "Step",         "KeyOptions",
};

// How a peer hears a property: the kind of change and the property the notice names.
// Most are heard by their own name; these by a kind that names their state, or by the
// property that holds what they change (a check box's Checked is its State, a memo's
// Lines its Text, a page's PageControl its Parent).
struct Hearing {
  TPeerChange Change;
  std::string Property;  // empty: the kind alone
};

Hearing HeardAs(const std::string& property) {
  static const std::vector<std::pair<std::string, Hearing>> table = {
      {"Left", {TPeerChange::Bounds, ""}},        {"Top", {TPeerChange::Bounds, ""}},
      {"Width", {TPeerChange::Bounds, ""}},       {"Height", {TPeerChange::Bounds, ""}},
      {"ClientWidth", {TPeerChange::Bounds, ""}}, {"ClientHeight", {TPeerChange::Bounds, ""}},
      {"Caption", {TPeerChange::Text, ""}},       {"Text", {TPeerChange::Text, ""}},
      {"Lines", {TPeerChange::Text, ""}},         {"Visible", {TPeerChange::Visible, ""}},
      {"Enabled", {TPeerChange::Enabled, ""}},    {"Font", {TPeerChange::Font, ""}},
      {"Color", {TPeerChange::Color, ""}},        {"Hint", {TPeerChange::Hint, ""}},
      {"ShowHint", {TPeerChange::Hint, ""}},      {"Cursor", {TPeerChange::Cursor, ""}},
      {"PageControl", {TPeerChange::Parent, ""}}, {"Checked", {TPeerChange::Value, "State"}},
      {"Sorted", {TPeerChange::Items, "Items"}},
  };
  for (const auto& [name, hearing] : table)
    if (strcasecmp(name.c_str(), property.c_str()) == 0) return hearing;
  return {TPeerChange::Other, property};
}

bool Heard(const TPeerNotice& notice, const Hearing& hearing) {
  if (hearing.Property.empty()) return notice.Property.empty() && notice.Change == hearing.Change;
  return strcasecmp(notice.Property.c_str(), hearing.Property.c_str()) == 0;
}

// What the property shows now, as a peer that heard it reads it.
std::string Shown(const TControl* control, const Hearing& hearing) {
  return TRecordingWidgetSet::ValueOf(control, hearing.Change, hearing.Property);
}

// Gives the property a value different from the one it has. False when the kind has
// no way to.
bool ChangeValue(TControl* control, const TPropInfo& prop) {
  const std::string& name = prop.Name;
  switch (prop.Kind) {
    case TPropKind::Boolean: SetOrdProp(control, name, GetOrdProp(control, name) == 0 ? 1 : 0); return true;
    case TPropKind::Integer:
    case TPropKind::Int64: {
      int64_t value = GetOrdProp(control, name);
      if (prop.IntIdents == &ColorIdents) SetOrdProp(control, name, value == clRed ? clBlue : clRed);
      else SetOrdProp(control, name, value + 1);
      if (GetOrdProp(control, name) == value) SetOrdProp(control, name, value - 1);
      return true;
    }
    case TPropKind::Float:
      SetPropValue(control, name, Variant(GetPropValue(control, name, false).AsDouble() + 1.5));
      return true;
    case TPropKind::Enumeration: {
      int count = static_cast<int>(prop.EnumNames.size());
      SetOrdProp(control, name, (GetOrdProp(control, name) + 1) % count);
      return true;
    }
    case TPropKind::Set: SetOrdProp(control, name, GetOrdProp(control, name) ^ 1); return true;
    case TPropKind::String: {
      std::string value = GetStrProp(control, name);
      SetStrProp(control, name, value.size() == 1 ? std::string(value == "*" ? "#" : "*") : value + "x");
      return true;
    }
    case TPropKind::Object: {
      TObject* object = GetObjectProp(control, name);
      if (auto* strings = dynamic_cast<TStrings*>(object)) {
        strings->Add("another line");
        return true;
      }
      if (auto* font = dynamic_cast<TFont*>(object)) {
        font->SetSize(font->Size() + 3);
        return true;
      }
      if (auto* picture = dynamic_cast<TPicture*>(object)) object = picture->Bitmap();
      if (auto* bitmap = dynamic_cast<TBitmap*>(object)) {
        bitmap->SetSize(bitmap->Width() + 16, 16);
        return true;
      }
      if (prop.OwnedObject || prop.PropClass() == nullptr) return false;
      // A reference: another component of the form of the class it takes.
      auto* form = static_cast<TComponent*>(control->Owner());
      for (int i = 0; i < form->ComponentCount(); ++i) {
        TComponent* other = form->Components(i);
        if (other != object && other != control && other->InheritsFrom(prop.PropClass())) {
          SetObjectProp(control, name, other);
          return true;
        }
      }
      SetObjectProp(control, name, prop.PropClass()->Create(form));
      return true;
    }
    case TPropKind::Collection: {
      if (auto* collection = dynamic_cast<TCollection*>(GetObjectProp(control, name))) {
        collection->Add();
        return true;
      }
      return false;
    }
    default: return false;
  }
}

// Each control on a shown form of its own, with something in its lists.
class PeerTable : public ::testing::Test {
protected:
  void SetUp() override {
    form = New<TForm>(nullptr);
    form->SetName("PeerForm");
    form->HandleNeeded();
  }
  void TearDown() override { FreeAndNil(form); }

  TControl* Place(TClass cls) {
    auto* control = dynamic_cast<TControl*>(cls->Create(form));
    if (control == nullptr) return nullptr;
    control->SetName("Probe");
    if (auto* sheet = dynamic_cast<TTabSheet*>(control)) {
      auto* pages = new TPageControl(form);
      pages->SetParent(form);
      sheet->SetPageControl(pages);
      (new TTabSheet(form))->SetPageControl(pages);
    } else if (!Is<TCustomForm>(control)) {
      control->SetParent(form);
    } else {
      control->HandleNeeded();
    }
    control->SetBounds(10, 10, 120, 60);
    for (const char* list : {"Items", "Lines"})
      if (const TPropInfo* prop = GetPropInfo(control, list); prop != nullptr && prop->Kind == TPropKind::Object)
        if (auto* strings = dynamic_cast<TStrings*>(GetObjectProp(control, list)))
          strings->SetText("one\ntwo\nthree\n");
    if (auto* pages = dynamic_cast<TPageControl*>(control))
      for (int i = 0; i < 2; ++i) {
        auto* sheet = new TTabSheet(form);
        sheet->SetPageControl(pages);
      }
    return control;
  }

  TRecordingWidgetSet widgetset;
  TForm* form = nullptr;
};

TEST_F(PeerTable, EveryVisiblePublishedPropertyOfEveryControlClassReachesThePeer) {
  // The data controls' library registers its classes once it is loaded; naming one of
  // them keeps the linker from dropping it.
  ASSERT_NE(GetClass(TDBEdit::StaticClass()->ClassName()), nullptr);
  std::vector<std::string> unheard;
  std::set<std::string> classes;
  int checked = 0;
  for (TClass cls : RegisteredClasses()) {
    if (!cls->InheritsFrom(TControl::StaticClass()) || cls->IsSynthesized() || !cls->CanCreate()) continue;
    TControl* control = Place(cls);
    if (control == nullptr) continue;
    ASSERT_TRUE(control->HandleAllocated()) << cls->ClassName();
    classes.insert(cls->ClassName());
    for (const TPropInfo* prop : cls->AllProperties()) {
      if (prop->Kind == TPropKind::Method || kNotVisible.count(prop->Name) != 0 || prop->IsReadOnly()) continue;
      std::string where = cls->ClassName() + "." + prop->Name;
      Hearing hearing = HeardAs(prop->Name);
      std::string before = Shown(control, hearing);
      widgetset.Clear();
      bool changed = false;
      try {
        changed = ChangeValue(control, *prop);
      } catch (const std::exception& e) {
        unheard.push_back(where + ": raised " + e.what());
        continue;
      }
      if (!changed) {
        unheard.push_back(where + ": the test cannot change it");
        continue;
      }
      std::string after = Shown(control, hearing);
      // A value the class holds fixed (a page's bounds follow its page control) shows
      // nothing new, so there is nothing to hear.
      if (after == before) continue;
      bool heard = false;
      for (const TPeerNotice& notice : widgetset.NoticesOf(control))
        heard |= Heard(notice, hearing) && notice.Value == after;
      if (!heard) unheard.push_back(where + ": " + before + " -> " + after + " unheard");
      ++checked;
    }
    if (control != form) FreeAndNil(control);
  }
  EXPECT_GT(checked, 100);
  for (const char* expected : {"TForm", "TButton", "TEdit", "TMemo", "TListBox", "TPageControl", "TDBEdit", "TDBGrid",
                               "TDBNavigator", "TDBLookupComboBox", "TValueListEditor"})
    EXPECT_EQ(classes.count(expected), 1u) << expected << " was not checked";
  std::string list;
  for (const std::string& line : unheard) list += "\n  " + line;
  EXPECT_TRUE(unheard.empty()) << unheard.size() << " visible properties unheard:" << list;
}

// A form shown gets its peers, all its controls with it; a control that joins it later
// gets one too, and its end is told to the widgetset.
TEST(Peers, AShownFormAndEveryControlOnItHaveAPeer) {
  TRecordingWidgetSet widgetset;
  TForm* form = New<TForm>(nullptr);
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  auto* button = new TButton(form);
  button->SetParent(panel);
  EXPECT_FALSE(button->HandleAllocated());
  button->SetCaption("Before");
  EXPECT_TRUE(widgetset.Notices().empty());

  form->Show();
  EXPECT_TRUE(form->HandleAllocated());
  EXPECT_TRUE(panel->HandleAllocated());
  EXPECT_TRUE(widgetset.HasPeer(button));

  auto* later = new TEdit(form);
  later->SetParent(panel);
  EXPECT_TRUE(widgetset.HasPeer(later));
  later->SetText("typed");
  ASSERT_FALSE(widgetset.NoticesOf(later).empty());
  EXPECT_EQ(widgetset.NoticesOf(later).back().Change, TPeerChange::Text);
  EXPECT_EQ(widgetset.NoticesOf(later).back().Value, "typed");

  FreeAndNil(later);
  EXPECT_EQ(widgetset.PeersCreated(), 4);
  FreeAndNil(form);
  EXPECT_FALSE(widgetset.HasPeer(button));
}

// The value a notice carries is the one stored: a peer told of a change reads the new
// state, never the old one.
TEST(Peers, ANoticeComesAfterTheNewValueIsStored) {
  TRecordingWidgetSet widgetset;
  TForm* form = New<TForm>(nullptr);
  auto* box = new TCheckBox(form);
  box->SetParent(form);
  form->HandleNeeded();
  box->SetChecked(true);
  box->SetBounds(5, 6, 70, 20);
  box->SetChecked(true);  // no change, no notice
  std::vector<TPeerNotice> notices = widgetset.NoticesOf(box);
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].Property, "State");
  EXPECT_EQ(notices[0].Value, "cbChecked");
  EXPECT_EQ(notices[1].Change, TPeerChange::Bounds);
  EXPECT_EQ(notices[1].Value, "5,6,70,20");
  FreeAndNil(form);
}

// A column's title is part of its column: a new caption is a change of the grid's
// columns, which its peer hears with the new title in place; the same caption again is
// no change.
TEST(Peers, AColumnTitlesCaptionIsAChangeOfTheGridsColumns) {
  TRecordingWidgetSet widgetset;
  TForm* form = New<TForm>(nullptr);
  auto* grid = new TDBGrid(form);
  grid->SetParent(form);
  auto* column = static_cast<TColumn*>(grid->Columns()->Add());
  column->SetFieldName("NAME");
  form->HandleNeeded();
  std::vector<std::string> titlesHeard;
  widgetset.Clear();
  column->Title()->SetCaption("Customer");
  for (const TPeerNotice& notice : widgetset.NoticesOf(grid))
    if (notice.Change == TPeerChange::Items && notice.Property == "Columns")
      titlesHeard.push_back(grid->ColumnTitle(0));
  EXPECT_EQ(titlesHeard, std::vector<std::string>{"Customer"});
  widgetset.Clear();
  column->Title()->SetCaption("Customer");
  EXPECT_TRUE(widgetset.NoticesOf(grid).empty());
  FreeAndNil(form);
}

// The notices of ShowHint a control heard since the widgetset was last cleared, as the
// peer read them.
std::vector<std::string> ShowHintsHeard(const TRecordingWidgetSet& widgetset, const TControl* control) {
  std::vector<std::string> heard;
  for (const TPeerNotice& notice : widgetset.NoticesOf(control))
    if (notice.Change == TPeerChange::Hint) heard.push_back(notice.Value);
  return heard;
}

// ShowHint follows the parent as the font and the colour do: a parent's change reaches
// its children and theirs, a control that joins a parent takes its value, and each
// peer hears it; a control with ParentShowHint off keeps its own.
TEST(Peers, ShowHintFollowsTheParentAndEveryPeerHearsIt) {
  TRecordingWidgetSet widgetset;
  TForm* form = New<TForm>(nullptr);
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  auto* inner = new TEdit(form);
  inner->SetParent(panel);
  auto* own = new TEdit(form);
  own->SetParent(panel);
  own->SetParentShowHint(false);
  auto* elsewhere = new TPanel(form);
  elsewhere->SetParent(form);
  elsewhere->SetShowHint(false);
  auto* moved = new TButton(form);
  moved->SetParent(elsewhere);
  form->HandleNeeded();
  widgetset.Clear();

  form->SetShowHint(true);
  EXPECT_TRUE(panel->ShowHint());
  EXPECT_TRUE(inner->ShowHint());
  EXPECT_FALSE(own->ShowHint());
  EXPECT_EQ(ShowHintsHeard(widgetset, panel), std::vector<std::string>{""});
  EXPECT_EQ(ShowHintsHeard(widgetset, inner), std::vector<std::string>{""});
  EXPECT_TRUE(ShowHintsHeard(widgetset, own).empty());

  widgetset.Clear();
  moved->SetParent(panel);
  EXPECT_TRUE(moved->ShowHint());
  EXPECT_EQ(ShowHintsHeard(widgetset, moved), std::vector<std::string>{""});

  // Following the parent again takes its value now.
  widgetset.Clear();
  own->SetParentShowHint(true);
  EXPECT_TRUE(own->ShowHint());
  EXPECT_EQ(ShowHintsHeard(widgetset, own), std::vector<std::string>{""});
  FreeAndNil(form);
}

// A form read from its files, an inherited one's over its ancestor's: each control that
// follows its parent takes the value its parent was last read with.
TEST(Peers, ALoadedControlTakesItsParentsShowHint) {
  TForm* form = New<TForm>(nullptr);
  std::vector<TComponent*> loaded;
  TDfmReadOptions options;
  options.DeferLoaded = &loaded;
  ReadDfm(std::string_view("object HintForm: TForm\r\n"
                           "  ShowHint = True\r\n"
                           "  object Panel1: TPanel\r\n"
                           "    object Edit1: TEdit\r\n"
                           "    end\r\n"
                           "  end\r\n"
                           "  object Edit2: TEdit\r\n"
                           "    ParentShowHint = False\r\n"
                           "    ShowHint = True\r\n"
                           "  end\r\n"
                           "end\r\n"),
          form, options);
  auto hint = [&](const char* name) { return static_cast<TControl*>(form->FindComponent(name))->ShowHint(); };
  EXPECT_TRUE(hint("Panel1"));
  EXPECT_TRUE(hint("Edit1"));
  ReadDfm(std::string_view("inherited HintForm: TForm\r\n"
                           "  ShowHint = False\r\n"
                           "end\r\n"),
          form, options);
  NotifyLoaded(loaded);
  EXPECT_FALSE(hint("Panel1"));
  EXPECT_FALSE(hint("Edit1"));
  EXPECT_TRUE(hint("Edit2"));
  FreeAndNil(form);
}

// A widgetset that goes before its controls takes its peers back: the next one is not
// told of peers it never made.
TEST(Peers, AWidgetsetThatGoesFirstTakesItsPeersBack) {
  TForm* form = New<TForm>(nullptr);
  auto* label = new TLabel(form);
  label->SetParent(form);
  {
    TRecordingWidgetSet first;
    form->HandleNeeded();
    EXPECT_TRUE(label->HandleAllocated());
  }
  EXPECT_FALSE(label->HandleAllocated());
  EXPECT_FALSE(form->HandleAllocated());
  TRecordingWidgetSet second;
  label->SetCaption("after");
  EXPECT_TRUE(second.Notices().empty());
  FreeAndNil(form);
}

}  // namespace
