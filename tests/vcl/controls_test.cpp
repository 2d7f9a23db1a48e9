// Parents and children, aligned layout, fonts and focus of controls.
#include <gtest/gtest.h>

#include "vcl/controls.h"
#include "vcl/comctrls.h"
#include "vcl/forms.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"
#include "rtl/typinfo.h"

namespace {

TEST(Controls, AlignedChildrenShareTheClientArea) {
  TCustomControl box(nullptr);
  box.SetBounds(0, 0, 200, 100);
  auto* top = new TCustomControl(&box);
  top->SetHeight(20);
  top->SetParent(&box);
  top->SetAlign(alTop);
  auto* bottom = new TCustomControl(&box);
  bottom->SetHeight(10);
  bottom->SetParent(&box);
  bottom->SetAlign(alBottom);
  auto* left = new TCustomControl(&box);
  left->SetWidth(30);
  left->SetParent(&box);
  left->SetAlign(alLeft);
  auto* right = new TCustomControl(&box);
  right->SetWidth(40);
  right->SetParent(&box);
  right->SetAlign(alRight);
  auto* client = new TCustomControl(&box);
  client->SetParent(&box);
  client->SetAlign(alClient);
  // The order of these results shows who claims space first: top and bottom take the full width of
  // 200, and the side controls get only the height left between them, 20 to 100 - 10 = 90.
  EXPECT_EQ(top->BoundsRect(), (TRect{0, 0, 200, 20}));
  EXPECT_EQ(bottom->BoundsRect(), (TRect{0, 90, 200, 100}));
  EXPECT_EQ(left->BoundsRect(), (TRect{0, 20, 30, 90}));
  EXPECT_EQ(right->BoundsRect(), (TRect{160, 20, 200, 90}));
  // The client control takes what the other four leave: from x = 30 to 200 - 40 = 160.
  EXPECT_EQ(client->BoundsRect(), (TRect{30, 20, 160, 90}));
  // A second top control placed above the first goes first; hiding one closes the gap.
  auto* header = new TCustomControl(&box);
  // The negative top is set before the parent and alignment, so the header sorts above the control
  // already at 0. Its height of 5 then pushes that one down to 5.
  header->SetBounds(0, -5, 10, 5);
  header->SetParent(&box);
  header->SetAlign(alTop);
  EXPECT_EQ(header->Top(), 0);
  EXPECT_EQ(top->Top(), 5);
  header->SetVisible(false);
  EXPECT_EQ(top->Top(), 0);
  box.SetBounds(0, 0, 300, 100);
  // Resizing the box lays the children out again: 300 - 30 - 40 = 230.
  EXPECT_EQ(client->Width(), 230);
}

TEST(Controls, ChildrenGoWithTheirParentAndFontFollowsIt) {
  TComponent owner(nullptr);
  auto* panel = new TCustomControl(&owner);
  auto* inner = new TCustomControl(&owner);
  inner->SetParent(panel);
  panel->Font()->SetSize(12);
  EXPECT_EQ(inner->Font()->Size(), 12);
  // Changing the inner font directly cuts its link to the parent's font, so it keeps size 12 when
  // the panel goes to 14.
  inner->Font()->SetStyle(fsBold);
  EXPECT_FALSE(inner->ParentFont());
  panel->Font()->SetSize(14);
  EXPECT_EQ(inner->Font()->Size(), 12);
  // A control cannot be placed inside its own descendant, which would make the parent chain a
  // loop.
  EXPECT_THROW(panel->SetParent(inner), EInvalidOperation);
  // Both controls are owned by the outer component, not by each other. The count reaches 0 because
  // the panel destroys its child too, and each leaves its owner's list on the way out.
  delete panel;
  EXPECT_EQ(owner.ComponentCount(), 0);
}

TEST(Controls, FocusMovesWithEnterAndExit) {
  TCustomForm form(nullptr);
  form.SetVisible(true);
  auto* a = new TCustomControl(&form);
  a->SetParent(&form);
  auto* b = new TCustomControl(&form);
  b->SetParent(&form);
  std::vector<std::string> log;
  a->OnEnter = [&](TObject*) { log.push_back("enter a"); };
  a->OnExit = [&](TObject*) { log.push_back("exit a"); };
  b->OnEnter = [&](TObject*) { log.push_back("enter b"); };
  a->SetFocus();
  b->SetFocus();
  // The control losing focus hears of it before the next one is entered.
  EXPECT_EQ(log, (std::vector<std::string>{"enter a", "exit a", "enter b"}));
  EXPECT_TRUE(b->Focused());
  b->SetEnabled(false);
  EXPECT_THROW(b->SetFocus(), EInvalidOperation);
  delete b;
  // The form must hold no pointer to the deleted control, and focus does not fall back to the
  // remaining one.
  EXPECT_EQ(form.ActiveControl(), nullptr);
}

TEST(Controls, AutoSizedLabelFollowsItsTextButNotInADesignedForm) {
  TLabel label(nullptr);
  label.SetCaption("abc");
  int short_ = label.Width();
  label.SetCaption("abcdefghij");
  EXPECT_GT(label.Width(), short_);
  label.SetWordWrap(true);
  // With word wrap on, the width set here is kept and longer text grows the height instead.
  label.SetWidth(30);
  label.SetCaption("one two three four five six");
  EXPECT_EQ(label.Width(), 30);
  EXPECT_GT(label.Height(), 13);
  label.SetDesigning(true);
  int height = label.Height();
  label.SetCaption("x");
  EXPECT_EQ(label.Height(), height);
}

TEST(Controls, ReferencesToADestroyedComponentAreCleared) {
  TForm form(nullptr, CreateNewForm);
  auto* label = new TLabel(&form);
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  label->SetFocusControl(edit);
  auto* menu = new TMainMenu(&form);
  form.SetMenu(menu);
  auto* pages = new TPageControl(&form);
  pages->SetParent(&form);
  auto* page = new TTabSheet(&form);
  page->SetParent(pages);
  // The first sheet added became the active page without being chosen.
  EXPECT_EQ(pages->ActivePage(), page);
  edit->Free();
  menu->Free();
  page->Free();
  EXPECT_EQ(label->FocusControl(), nullptr);
  EXPECT_EQ(form.Menu(), nullptr);
  EXPECT_EQ(pages->ActivePage(), nullptr);
  EXPECT_EQ(pages->PageCount(), 0);
  // Another form's component, destroyed first, is forgotten as well.
  auto* other = new TForm(nullptr, CreateNewForm);
  // This edit belongs to another form, so the label cannot learn of its end through a shared
  // owner.
  auto* far = new TEdit(other);
  label->SetFocusControl(far);
  other->Free();
  EXPECT_EQ(label->FocusControl(), nullptr);
  // A menu of another owner given twice is still watched.
  auto* shared = new TMainMenu(nullptr);
  form.SetMenu(shared);
  // Setting the same menu again must not end the watch on it, or the form would keep a dangling
  // pointer after the menu is freed.
  form.SetMenu(shared);
  shared->Free();
  EXPECT_EQ(form.Menu(), nullptr);
}

TEST(Controls, ConstraintsLimitTheSize) {
  TCustomControl box(nullptr);
  box.Constraints()->SetMinWidth(250);
  box.Constraints()->SetMaxWidth(400);
  box.Constraints()->SetMaxHeight(600);
  // Each side is limited on its own: width 100 is raised to 250, and height 900 is cut to 600.
  box.SetBounds(0, 0, 100, 900);
  EXPECT_EQ(box.Width(), 250);
  EXPECT_EQ(box.Height(), 600);
  box.SetWidth(1000);
  EXPECT_EQ(box.Width(), 400);
}

}  // namespace
