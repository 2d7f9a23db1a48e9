// The IDE's main menu: its top-level items, an item a package inserts and removes, the
// host's commands, and shortcuts bound by keyboard bindings.
#include "host_fixture.h"

#include "vcl/menus.h"

using namespace zorv;
using namespace zorv_test;

namespace {

using MainMenuTest = IdeFixture;

// Counts compiles into an int that belongs to the test body. The notifier keeps only the pointer,
// so no compile may be raised once that body has returned.
class TCompileCounter : public TNotifierObject {
public:
  explicit TCompileCounter(int* count) : fCount(count) {}
  // Runs ahead of the compile, so the count tells how often one was started, not how it ended.
  void BeforeCompile(const IPtr<IOTAProject>&, bool, bool&) override { ++*fCount; }

private:
  int* fCount;
};

class TBinding : public TNotifierObject, public IOTAKeyboardBinding {
public:
  RTL_IMPLEMENT_IINTERFACE(TBinding, IOTAKeyboardBinding)
  // Both bases declare the notifier methods: one implementation for both.
  void AfterSave() override {}
  void BeforeSave() override {}
  void Destroyed() override {}
  void Modified() override {}
  std::string GetDisplayName() override { return "Test binding"; }
  std::string GetName() override { return "test.binding"; }
  // No callback is given (both pointers are null). The key is tied to the menu item by its name
  // instead, so pressing it has the same effect as clicking mnuProjectCompile. The test reads the
  // 7 back as the binding's flags.
  void BindKeyboard(const IPtr<IOTAKeyBindingServices>& services) override {
    services->AddKeyBinding({0x8041}, nullptr, nullptr, 7, "", "mnuProjectCompile");
  }
};

}  // namespace

TEST_F(MainMenuTest, TopLevelItemsAreTheIdesOwnAndAcceptAnInsertedItem) {
  TMainMenu* menu = IntfCast<INTAServices>(BorlandIDEServices)->GetMainMenu();
  ASSERT_NE(menu, nullptr);
  std::vector<std::string> captions;
  for (int i = 0; i < menu->Items()->Count(); ++i) captions.push_back(menu->Items()->Items(i)->Caption());
  std::vector<std::string> expected = {"&File", "&Edit",     "&Search", "&View",   "&Project", "&Run",
                                       "&Component", "&Database", "&Tools", "&Window", "&Help"};
  EXPECT_EQ(captions, expected);
  auto* mine = new TMenuItem(menu);
  mine->SetCaption("&Mine");
  // Count() is still 11 here, so the index is 11 - 3 = 8, the place of "&Tools". That item moves
  // on to 9, and the new one stands right after "&Database" at 7.
  menu->Items()->Insert(menu->Items()->Count() - 3, mine);
  EXPECT_EQ(menu->Items()->Items(8), mine);
  EXPECT_EQ(menu->Items()->Items(9)->Caption(), "&Tools");
  // Remove only takes the item out of the menu. The test still holds it and has to delete it,
  // after which the count is back at 11.
  menu->Items()->Remove(mine);
  delete mine;
  EXPECT_EQ(menu->Items()->Count(), 11);
}

TEST_F(MainMenuTest, CommandsSaveCloseAndCompile) {
  int compiles = 0;
  IntfCast<IOTAServices>(BorlandIDEServices)->AddNotifier(IPtr<IOTAIDENotifier>(new TCompileCounter(&compiles)));
  Open("Project1.dpr");
  Ide().FindMenuItem("mnuProjectCompile")->Click();
  EXPECT_EQ(compiles, 1);
  // Opening the unit makes it the current module, which both Ctrl+S and File > Close act on below.
  TModule& main = Open("UMain.pas");
  // Renaming through the form editor changes the component and its field in the unit together. The
  // checks after the save therefore look for lblObs in the .dfm and in the .pas.
  ASSERT_TRUE(main.Form()->Rename(main.Form()->GetRoot()->FindComponent("Label3"), "lblObs"));
  EXPECT_TRUE(Ide().PressShortCut(scCtrl | 'S'));  // File > Save on the current module
  EXPECT_NE(Project.Read("UMain.dfm").find("object lblObs: TLabel"), std::string::npos);
  EXPECT_NE(Project.Read("UMain.pas").find("lblObs: TLabel;"), std::string::npos);
  // Closes only UMain. The project and its other units stay open until mnuFileCloseAll brings the
  // count to 0.
  Ide().FindMenuItem("mnuFileClose")->Click();
  EXPECT_EQ(Ide().Find(Project.File("UMain.pas").string()), nullptr);
  Ide().FindMenuItem("mnuFileCloseAll")->Click();
  EXPECT_EQ(Ide().GetModuleCount(), 0);
}

TEST_F(MainMenuTest, KeyboardBindingsPutShortcutsOnMenuItems) {
  int compiles = 0;
  IntfCast<IOTAServices>(BorlandIDEServices)->AddNotifier(IPtr<IOTAIDENotifier>(new TCompileCounter(&compiles)));
  auto keyboard = IntfCast<IOTAKeyboardServices>(BorlandIDEServices);
  // The index is the handle for taking the binding out again; -1 would mean that it was not added.
  int index = keyboard->AddKeyboardBinding(IPtr<IOTAKeyboardBinding>(new TBinding));
  EXPECT_NE(index, -1);
  ASSERT_EQ(Ide().KeyBindings().size(), 1u);
  EXPECT_EQ(Ide().KeyBindings()[0].Flags, 7);
  EXPECT_TRUE(Ide().PressShortCut(0x8041));  // Alt+A
  EXPECT_EQ(compiles, 1);
  keyboard->RemoveKeyboardBinding(index);
  // With the binding gone the key is no longer handled: the call returns false and the count stays
  // at 1.
  EXPECT_FALSE(Ide().PressShortCut(0x8041));
  EXPECT_EQ(compiles, 1);
}

TEST_F(MainMenuTest, CarriesTheIdesUsualShortcutsOnItsCommands) {
  TMainMenu* menu = IntfCast<INTAServices>(BorlandIDEServices)->GetMainMenu();
  const std::pair<const char*, const char*> expected[] = {
      {"Ctrl+S", "mnuFileSave"},  {"Shift+Ctrl+S", "mnuFileSaveAll"}, {"F9", "mnuRunRun"},
      {"Ctrl+F9", "mnuProjectCompile"}, {"Shift+F12", "mnuViewForms"}, {"Ctrl+F", "mnuSearchFind"},
      {"F11", "mnuViewObjectInspector"}, {"Ctrl+Z", "mnuEditUndo"}};
  for (const auto& [text, name] : expected) {
    TMenuItem* item = Ide().FindMenuItem(name);
    ASSERT_NE(item, nullptr) << name;
    // Compared as text, so the test also fixes the order in which modifiers are written, as in
    // "Shift+Ctrl+S".
    EXPECT_EQ(ShortCutToText(item->ShortCut()), text) << name;
  }
  // Commands the host does not carry out are greyed: pressing their keys does nothing.
  EXPECT_FALSE(Ide().FindMenuItem("mnuRunRun")->Enabled());
  // F9 stands on mnuRunRun, as the table above checks, but the lookup passes over a disabled item.
  // Ctrl+F9 finds its item because that one is enabled.
  EXPECT_EQ(menu->FindItemByShortCut(TextToShortCut("F9")), nullptr);
  EXPECT_EQ(menu->FindItemByShortCut(TextToShortCut("Ctrl+F9")), Ide().FindMenuItem("mnuProjectCompile"));
}
