// Menu items: ownership apart from the item tree, insertion by index, clicks, shortcuts.
#include <cctype>

#include <gtest/gtest.h>

#include <ostream>

#include "headless/gestures.h"
#include "vcl/menus.h"
#include "rtl/typinfo.h"

namespace {

TEST(Menus, ItemInsertedAtAnIndexOfTheMainMenu) {
  TComponent expert(nullptr);
  TMainMenu menu(nullptr);
  for (const char* caption : {"&File", "&Edit", "&Tools", "&Window", "&Help"}) {
    auto* top = new TMenuItem(&menu);
    top->SetCaption(caption);
    menu.Items()->Add(top);
  }
  // Owned by the main menu, its items owned by it: the tree and the owners differ.
  auto* zorv = new TMenuItem(&menu);
  zorv->SetCaption("&ZORV");
  auto* first = new TMenuItem(zorv);
  first->SetName("FMenuZORVCloseDataSets");
  auto* second = new TMenuItem(zorv);
  // Both go in at index 0, so the later insertion ends up in front: second is inserted before
  // first to give the order first, second.
  zorv->Insert(0, second);
  zorv->Insert(0, first);
  EXPECT_EQ(zorv->Count(), 2);
  EXPECT_EQ(zorv->Items(0), first);
  EXPECT_EQ(first->Parent(), zorv);
  EXPECT_EQ(first->Owner(), zorv);
  // The menu has five items, so the index is 5 - 3 = 2: after &Edit, with &Tools pushed on to 3.
  menu.Items()->Insert(menu.Items()->Count() - 3, zorv);
  EXPECT_EQ(menu.Items()->Items(2), zorv);
  EXPECT_EQ(menu.Items()->Items(3)->Caption(), "&Tools");
  EXPECT_EQ(zorv->MenuIndex(), 2);
  // Find ignores the ampersand and the case of the caption.
  EXPECT_EQ(menu.Items()->Find("zorv"), zorv);
  EXPECT_EQ(first->GetParentMenu(), &menu);

  EXPECT_THROW(menu.Items()->Insert(0, zorv), EMenuError);  // already inserted
  // Owned by expert, so it is still freed at the end of the test although both insertions are
  // refused. Valid indexes run from 0 to Count, where Count appends.
  auto* stray = new TMenuItem(&expert);
  EXPECT_THROW(menu.Items()->Insert(-1, stray), EMenuError);
  EXPECT_THROW(menu.Items()->Insert(menu.Items()->Count() + 1, stray), EMenuError);

  // Taken out, the item stays alive with its sub-items; freeing it frees them.
  menu.Items()->Remove(zorv);
  EXPECT_EQ(menu.Items()->Count(), 5);
  EXPECT_EQ(zorv->Parent(), nullptr);
  zorv->Free();
  // The menu owned six items, the five captions and zorv. Freeing zorv also took it off its
  // owner's list.
  EXPECT_EQ(menu.ComponentCount(), 5);
}

TEST(Menus, ClickRunsOnClickWhenEnabled) {
  TMenuItem item(nullptr);
  int clicks = 0;
  item.OnClick = [&](TObject* sender) {
    EXPECT_EQ(sender, &item);
    ++clicks;
  };
  item.Click();
  item.SetEnabled(false);
  // Click on a disabled item does nothing and raises nothing, whereas gesture::ClickMenu throws
  // when the item cannot be reached.
  item.Click();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(GetPropInfo(&item, "Caption") != nullptr, true);
  EXPECT_NE(GetPropInfo(&item, "Bitmap"), nullptr);
  EXPECT_NE(GetPropInfo(&item, "ImageIndex"), nullptr);
}

TEST(Menus, ShortcutFindsItsItemAtAnyDepth) {
  TMainMenu menu(nullptr);
  auto* top = new TMenuItem(&menu);
  menu.Items()->Add(top);
  auto* item = new TMenuItem(&menu);
  top->Add(item);
  item->SetShortCut(TextToShortCut("Ctrl+D"));
  int clicks = 0;
  item->OnClick = [&](TObject*) { ++clicks; };
  // IsShortCut is more than a question: on a match it also clicks the item, so clicks is 1 after
  // this line. The Alt variant finds nothing and clicks nothing.
  EXPECT_TRUE(menu.IsShortCut('D', ssCtrl));
  EXPECT_FALSE(menu.IsShortCut('D', ssAlt));
  EXPECT_EQ(clicks, 1);
  THeadlessWidgetSet ws;
  gesture::PressShortCut(&menu, TextToShortCut("Ctrl+D"));
  EXPECT_EQ(clicks, 2);
  EXPECT_THROW(gesture::PressShortCut(&menu, TextToShortCut("Alt+A")), EHeadlessError);
  item->OnClick = [](TObject*) { throw EMenuError("boom"); };
  gesture::ClickMenu(item);
  EXPECT_EQ(ws.Exceptions().size(), 1u);
  // The item itself is still enabled. A disabled parent is enough to put it out of the user's
  // reach.
  top->SetEnabled(false);
  EXPECT_THROW(gesture::ClickMenu(item), EHeadlessError);
  // Destroying the menu destroys the whole tree.
}

struct ShortCutCase {
  const char* Text;
  int Code;
};
void PrintTo(const ShortCutCase& c, std::ostream* os) { *os << c.Text; }

class ShortCutText : public testing::TestWithParam<ShortCutCase> {};

TEST_P(ShortCutText, BothWays) {
  EXPECT_EQ(TextToShortCut(GetParam().Text), GetParam().Code);
  // The text must come back exactly, so the cases have to use the spelling and modifier order that
  // ShortCutToText produces, such as Shift before Ctrl.
  EXPECT_EQ(ShortCutToText(static_cast<TShortCut>(GetParam().Code)), GetParam().Text);
}

// A code is the key plus modifier bits: Shift+Ctrl+F5 is 0x2000 + 0x4000 + 0x74 = 0x6074. Empty
// text and 0 stand for no shortcut in both directions.
INSTANTIATE_TEST_SUITE_P(Codes, ShortCutText,
                         testing::Values(ShortCutCase{"Ctrl+D", 0x4044}, ShortCutCase{"Alt+A", 32833},
                                         ShortCutCase{"Shift+Ctrl+F5", 0x6074}, ShortCutCase{"F12", 0x7B},
                                         ShortCutCase{"Ctrl+Del", 0x402E}, ShortCutCase{"Alt+9", 0x8039},
                                         ShortCutCase{"", 0}),
                         [](const testing::TestParamInfo<ShortCutCase>& info) {
                           std::string name;
                           // Test names allow letters, digits and underscores, so Ctrl+D becomes
                           // Ctrl_D. The cast is needed because isalnum is undefined for negative
                           // char values. The empty text would give an empty name, so it becomes
                           // None.
                           for (const char* c = info.param.Text; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name.empty() ? std::string("None") : name;
                         });

TEST(ShortCuts, TextReadsAnyCaseAndRefusesUnknownKeys) {
  EXPECT_EQ(TextToShortCut("ctrl+alt+x"), scCtrl | scAlt | 'X');
  // A modifier without a key and an unknown key both give 0, the same as empty text, with no
  // exception.
  EXPECT_EQ(TextToShortCut("Ctrl+"), 0);
  EXPECT_EQ(TextToShortCut("Ctrl+Banana"), 0);
  EXPECT_EQ(ShortCut('A', ssAlt), 32833);
  uint16_t key = 0;
  unsigned shift = 0;
  // Splits a code through its two output arguments: the low byte 0x74 is the key, and the modifier
  // bits come back as ssShift and ssCtrl flags.
  ShortCutToKey(0x6074, key, shift);
  EXPECT_EQ(key, 0x74);
  EXPECT_EQ(shift, static_cast<unsigned>(ssShift | ssCtrl));
}

}  // namespace
