// Timers on the headless clock.
#include <gtest/gtest.h>

#include "vcl/extctrls.h"
#include "headless/headless.h"

namespace {

TEST(Timer, TicksOnTheAdvancedClockWhileEnabled) {
  THeadlessWidgetSet ws;
  TComponent owner(nullptr);
  auto* timer = new TTimer(&owner);
  timer->SetInterval(100);
  std::vector<int64_t> ticks;
  timer->SetOnTimer([&](TObject*) { ticks.push_back(ws.Now()); });
  ws.Advance(99);
  EXPECT_TRUE(ticks.empty());
  ws.Advance(251);
  EXPECT_EQ(ticks, (std::vector<int64_t>{100, 200, 300}));
  timer->SetEnabled(false);
  ws.Advance(1000);
  EXPECT_EQ(ticks.size(), 3u);
  // Enabling again starts a fresh interval.
  timer->SetEnabled(true);
  ws.Advance(99);
  EXPECT_EQ(ticks.size(), 3u);
  ws.Advance(1);
  EXPECT_EQ(ticks.back(), 1450);
}

TEST(Timer, AHandlerMayDestroyItsTimer) {
  THeadlessWidgetSet ws;
  TComponent owner(nullptr);
  TTimer* once = new TTimer(&owner);
  auto* other = new TTimer(&owner);
  other->SetInterval(1500);
  int onceTicks = 0, otherTicks = 0;
  once->SetOnTimer([&](TObject*) {
    ++onceTicks;
    FreeAndNil(once);
  });
  other->SetOnTimer([&](TObject*) { ++otherTicks; });
  ws.Advance(5000);
  EXPECT_EQ(onceTicks, 1);
  EXPECT_EQ(once, nullptr);
  EXPECT_EQ(otherTicks, 3);
  EXPECT_EQ(owner.ComponentCount(), 1);
}

// The message loop for a span (TWidgetSet::RunFor): the plain widgetset counts every
// span from its start, the headless one moves its own clock on across spans.
TEST(Timer, ASpanOfTheMessageLoopRunsOnTheWidgetSetsClock) {
  TTimer timer(nullptr);
  timer.SetInterval(600);
  int ticks = 0;
  timer.SetOnTimer([&](TObject*) { ++ticks; });
  TWidgetSet plain;
  plain.RunFor(500);
  plain.RunFor(500);
  EXPECT_EQ(ticks, 0);
  plain.RunFor(1300);
  EXPECT_EQ(ticks, 2);

  ticks = 0;
  THeadlessWidgetSet ws;
  timer.SetInterval(600);  // counts from the headless clock's start
  WidgetSet().RunFor(500);
  WidgetSet().RunFor(500);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(ws.Now(), 1000);
}

TEST(Timer, WithoutHandlerOrIntervalItDoesNotRun) {
  THeadlessWidgetSet ws;
  TTimer timer(nullptr);
  EXPECT_FALSE(timer.Running());
  timer.SetOnTimer([](TObject*) {});
  EXPECT_TRUE(timer.Running());
  timer.SetInterval(0);
  EXPECT_FALSE(timer.Running());
}

}  // namespace
