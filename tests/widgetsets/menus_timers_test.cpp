// Menus and timers notify their backend: each change of a menu item reaches the peer of
// its menu as that item's change, and a timer tells its widgetset of every change of
// whether it runs, so a backend's own timer runs exactly while the model's does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording/recording.h"
#include "rtl/typinfo.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/menus.h"

namespace {

std::vector<std::string> Heard(const TRecordingWidgetSet& widgetset) {
  std::vector<std::string> heard;
  for (const TMenuNotice& notice : widgetset.MenuNotices())
    heard.push_back(notice.Item->Name() + " " + MenuChangeName(notice.Change) + " " + notice.Value);
  return heard;
}

TMenuItem* NewItem(TComponent* owner, const std::string& name, const std::string& caption) {
  auto* item = new TMenuItem(owner);
  item->SetName(name);
  item->SetCaption(caption);
  return item;
}

// The menu of a shown form has its peer; every state of an item, and its insertion and
// removal (told while it still stands in its place), reach it item by item.
TEST(MenuNotices, EachChangeOfAnItemReachesThePeerOfItsMenu) {
  TRecordingWidgetSet widgetset;
  TForm* form = New<TForm>(nullptr);
  auto* menu = new TMainMenu(form);
  form->SetMenu(menu);
  TMenuItem* file = NewItem(form, "mnuFile", "&File");
  menu->Items()->Add(file);
  EXPECT_EQ(menu->Peer(), nullptr);
  form->Show();
  ASSERT_NE(menu->Peer(), nullptr);

  TMenuItem* open = NewItem(form, "mnuOpen", "&Open");
  file->Add(open);
  open->SetCaption("&Open...");
  open->SetShortCut(scCtrl | 'O');
  open->SetEnabled(false);
  open->SetVisible(false);
  open->SetChecked(true);
  open->SetImageIndex(2);
  TBitmap image;
  image.SetSize(16, 16);
  open->SetBitmap(&image);
  open->SetChecked(true);  // no change, no notice
  file->Remove(open);
  EXPECT_EQ(Heard(widgetset), (std::vector<std::string>{
                                  "mnuOpen Inserted &Open", "mnuOpen Caption &Open...", "mnuOpen ShortCut Ctrl+O",
                                  "mnuOpen Enabled False", "mnuOpen Visible False", "mnuOpen Checked True",
                                  "mnuOpen Image 2,0x0", "mnuOpen Image 2,16x16", "mnuOpen Removing &Open..."}));
  ASSERT_FALSE(widgetset.MenuNotices().empty());
  EXPECT_EQ(widgetset.MenuNotices().back().Menu, menu);

  // An item outside any menu has nobody to tell.
  widgetset.Clear();
  open->SetCaption("detached");
  EXPECT_TRUE(widgetset.MenuNotices().empty());
  delete open;
  FreeAndNil(form);
}

// A widgetset that goes before its menus takes their peers back.
TEST(MenuNotices, AWidgetsetThatGoesFirstTakesItsMenuPeersBack) {
  TMainMenu menu(nullptr);
  TMenuItem* file = NewItem(&menu, "mnuFile", "&File");
  menu.Items()->Add(file);
  {
    TRecordingWidgetSet widgetset;
    menu.HandleNeeded();
    EXPECT_NE(menu.Peer(), nullptr);
  }
  EXPECT_EQ(menu.Peer(), nullptr);
  file->SetCaption("&Arquivo");  // reaches no peer that is gone
}

// What a backend sees of a timer: for each notice, whether the timer runs now.
class TTimerWatch : public TWidgetSet {
public:
  TTimerWatch() : fPrevious(InstalledWidgetSet()) { SetWidgetSet(this); }
  ~TTimerWatch() override { SetWidgetSet(fPrevious); }
  void TimerChanged(TTimer* timer) override { Runs.push_back(timer->Running() ? "runs" : "stopped"); }
  void TimerDestroyed(TTimer*) override { Runs.push_back("gone"); }
  // Whether the backend's own timer runs: the state of the last notice.
  bool BackendRuns() const { return !Runs.empty() && Runs.back() == "runs"; }
  std::vector<std::string> Runs;

private:
  TWidgetSet* fPrevious;
};

TEST(TimerNotices, EveryChangeOfWhetherATimerRunsIsTold) {
  TTimerWatch widgetset;
  auto* timer = new TTimer(nullptr);
  EXPECT_EQ(widgetset.Runs, std::vector<std::string>{"stopped"});  // no handler yet
  struct Step {
    const char* What;
    std::function<void()> Act;
  };
  const std::vector<Step> steps = {
      {"handler set", [&] { timer->SetOnTimer([](TObject*) {}); }},
      {"disabled", [&] { timer->SetEnabled(false); }},
      {"enabled", [&] { timer->SetEnabled(true); }},
      {"interval 0", [&] { timer->SetInterval(0); }},
      {"interval 500", [&] { timer->SetInterval(500); }},
      {"handler cleared", [&] { timer->SetOnTimer(nullptr); }},
      {"handler set again", [&] { timer->SetOnTimer([](TObject*) {}); }},
  };
  for (const Step& step : steps) {
    const size_t before = widgetset.Runs.size();
    step.Act();
    EXPECT_EQ(widgetset.Runs.size(), before + 1) << step.What;
    EXPECT_EQ(widgetset.BackendRuns(), timer->Running()) << step.What;
  }
  delete timer;
  EXPECT_EQ(widgetset.Runs.back(), "gone");
}

// A handler a form file binds is told as one set in code.
TEST(TimerNotices, AHandlerReadFromAFormFileIsTold) {
  TTimerWatch widgetset;
  auto* form = new TForm(nullptr, CreateNewForm);
  auto* timer = new TTimer(form);
  timer->SetName("Timer1");
  widgetset.Runs.clear();
  TMethodRef handler;
  handler.Name = "TimerTick";
  handler.Code = TNotifyEvent([](TObject*) {});
  SetMethodProp(timer, "OnTimer", handler);
  EXPECT_TRUE(timer->Running());
  EXPECT_EQ(widgetset.Runs, std::vector<std::string>{"runs"});
  form->Free();
}

}  // namespace
