// The message loop a batch command runs for a span of time (the IDE's start-up second):
// every timer tick due within it, in time order, a timer freed by its own tick included.
#include "host/ide/message_loop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "headless/headless.h"
#include "vcl/extctrls.h"

using ::testing::ElementsAre;

namespace {

TTimer* Every(int milliseconds, std::vector<std::string>& ticks, const std::string& name) {
  auto* timer = new TTimer(nullptr);
  timer->SetInterval(milliseconds);
  timer->SetOnTimer([&ticks, name](TObject*) { ticks.push_back(name); });
  return timer;
}

}  // namespace

TEST(MessageLoop, RunsTheTicksDueWithinTheSpanInTimeOrder) {
  std::vector<std::string> ticks;
  TTimer* a = Every(300, ticks, "a");
  TTimer* b = Every(400, ticks, "b");
  // A one-shot timer, as the packages' start-up timers are: it frees itself on its tick.
  auto* once = new TTimer(nullptr);
  once->SetInterval(1000);
  once->SetOnTimer([&ticks, &once](TObject*) {
    ticks.push_back("once");
    FreeAndNil(once);
  });
  zorv::RunMessageLoopFor(zorv::kStartUpMilliseconds);
  EXPECT_THAT(ticks, ElementsAre("a", "b", "a", "b", "a", "once"));
  EXPECT_EQ(once, nullptr);
  delete a;
  delete b;
}

TEST(MessageLoop, WithTheHeadlessWidgetSetItsClockMovesOn) {
  THeadlessWidgetSet widgetSet;
  std::vector<std::string> ticks;
  TTimer* a = Every(600, ticks, "a");
  zorv::RunMessageLoopFor(1000);
  EXPECT_THAT(ticks, ElementsAre("a"));
  EXPECT_EQ(widgetSet.Now(), 1000);
  delete a;
}
