// The built package inside the host: registration, the compile notifier, unit steps and
// what unloading leaves behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/ide.h"
#include "ide_fixture.h"
#include "vcl/extctrls.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using zorv::PackageLoader;
using zorv_test::BuiltPackage;
using zorv_test::IDEScope;
using zorv_test::LoaderRecord;
using zorv_test::Probe;

// Loads the built package through a PackageLoader and judges it from outside: by the IDE's
// counters and menu, by the failures and unit steps a LoaderRecord collects, and by numbers read
// with Probe. Registration looks for the IDE services during Load, so a test that wants it to
// succeed sets up an IDEScope or a TIdeSession first. The timer tests move time with Advance,
// which makes the one-second start-up step fall on an exact millisecond. A loader unloads what it
// holds when it is destroyed, so the order of declarations and blocks decides whether the IDE is
// still there at that moment.
TEST(PackageLifecycle, LoadsRegistersItsNotifierAndDescribesItself) {
  IDEScope scope;
  LoaderRecord record;
  PackageLoader loader(record.Events());
  ASSERT_TRUE(loader.Load(BuiltPackage()));
  // The streamed text is evaluated only when the check fails, so Failures[0] is not read from an
  // empty list.
  EXPECT_TRUE(record.Failures.empty()) << record.Failures[0];
  EXPECT_EQ(loader.Find(BuiltPackage())->Description, "ZORVIDExperts 1.2");
  EXPECT_TRUE(loader.Find(BuiltPackage())->Registered);
  EXPECT_EQ(Probe("expert"), 1);
  EXPECT_EQ(scope.Ide->NotifierCount(), 1);
  // -1 is the value for no registration, as the check after the unload shows; the actual index
  // does not matter here.
  EXPECT_NE(Probe("notifier"), -1);

  loader.UnloadAll();
  EXPECT_EQ(scope.Ide->NotifierCount(), 0);
  EXPECT_EQ(scope.Ide->Removed, 1);
  EXPECT_EQ(Probe("expert"), 0);
  EXPECT_EQ(Probe("notifier"), -1);
}

TEST(PackageLifecycle, OnlyANormalCompileReachesTheCloseDataSetsCommandOnceAndNeverCancels) {
  IDEScope scope;
  // Declared after the scope and therefore destroyed before it, so the package still finds the IDE
  // when it unloads.
  PackageLoader loader;
  ASSERT_TRUE(loader.Load(BuiltPackage()));
  EXPECT_FALSE(scope.Ide->Compile(/*codeInsight=*/true));
  EXPECT_EQ(Probe("close_datasets_runs"), 0);
  EXPECT_FALSE(scope.Ide->Compile(/*codeInsight=*/false));
  EXPECT_EQ(Probe("close_datasets_runs"), 1);
}

TEST(PackageLifecycle, TheFirstFormOfBeforeCompileDoesNothing) {
  IDEScope scope;
  PackageLoader loader;
  ASSERT_TRUE(loader.Load(BuiltPackage()));
  EXPECT_FALSE(scope.Ide->CompileOlderForm());
  EXPECT_EQ(Probe("close_datasets_runs"), 0);
}

TEST(PackageLifecycle, TheHostsCompileReachesThePackageBeforeTheCompilerRuns) {
  THeadlessWidgetSet widgetSet;
  // Starts at -1 so that a compiler that was never called differs from one that saw no runs.
  int runsSeenByCompiler = -1;
  zorv::TIdeOptions options;
  // Reads the counter at the moment of compiling. If the package were told after the compiler, the
  // normal compile would leave 0 here and not 1.
  options.Compiler = [&](zorv::TModule&) {
    runsSeenByCompiler = Probe("close_datasets_runs");
    return true;
  };
  zorv::TIdeSession session(options);
  PackageLoader loader;
  ASSERT_TRUE(loader.Load(BuiltPackage()));
  session.Ide().Open(std::string(ZORV_SOURCE_DIR) + "/examples/Project1.dpr");
  EXPECT_TRUE(session.Ide().Compile(true));
  EXPECT_EQ(Probe("close_datasets_runs"), 0);
  EXPECT_TRUE(session.Ide().Compile(false));
  EXPECT_EQ(runsSeenByCompiler, 1);
  EXPECT_EQ(Probe("close_datasets_runs"), 1);
  loader.UnloadAll();
  EXPECT_EQ(session.Ide().NotifierCount(), 0);
}

TEST(PackageLifecycle, NoCompileReachesTheUnloadedPackage) {
  IDEScope scope;
  PackageLoader loader;
  ASSERT_TRUE(loader.Load(BuiltPackage()));
  loader.UnloadAll();
  EXPECT_EQ(scope.Ide->NotifierCount(), 0);
  // The baseline is taken after the unload, so the check holds whatever the counter reads by then.
  const int runs = Probe("close_datasets_runs");
  scope.Ide->Compile(false);
  EXPECT_EQ(Probe("close_datasets_runs"), runs);
}

TEST(PackageLifecycle, RegisterWithoutServicesFailsAsTheIdeReportsItAndUnloadRemovesNothing) {
  // A reference left behind by another test would let the registration succeed, so the test stops
  // here if there is one.
  ASSERT_FALSE(BorlandIDEServices);
  LoaderRecord record;
  PackageLoader loader(record.Events());
  ASSERT_TRUE(loader.Load(BuiltPackage()));  // stays loaded, unregistered
  EXPECT_THAT(record.Failures, ElementsAre("IOTAServices not available (U_ZORV_Reg, line 63)"));
  EXPECT_FALSE(loader.Find(BuiltPackage())->Registered);
  EXPECT_EQ(Probe("notifier"), -1);
  // The failure comes before a timer is started, so no menu build can follow later.
  EXPECT_EQ(Probe("timer"), 0);
  EXPECT_TRUE(TTimer::LiveTimers().empty());

  // An IDE that appears afterwards is not asked to remove anything.
  IDEScope scope;
  loader.UnloadAll();
  // The failed registration left the notifier at -1, so the end step has nothing to remove and
  // adds no second failure.
  EXPECT_EQ(scope.Ide->Removed, 0);
  EXPECT_EQ(record.Failures.size(), 1u);
  EXPECT_EQ(Probe("expert"), 0);
}

// An IDE whose service reference lacks the services interface.
class TNoServices : public TInterfacedObject, public IOTANotifier {
public:
  // The object answers for IOTANotifier but not for the services interface, so the reference is
  // set and the query on it still fails.
  RTL_IMPLEMENT_IINTERFACE(TNoServices, IOTANotifier)
  void AfterSave() override {}
  void BeforeSave() override {}
  void Destroyed() override {}
  void Modified() override {}
};

TEST(PackageLifecycle, ServiceReferenceWithoutTheServicesGivesTheInterfaceCastError) {
  BorlandIDEServices = IPtr<IInterface>(static_cast<IOTANotifier*>(new TNoServices));
  LoaderRecord record;
  {
    // The inner block ends the loader while the reference is still set. The single failure
    // expected below therefore covers the unload as well as the load.
    PackageLoader loader(record.Events());
    ASSERT_TRUE(loader.Load(BuiltPackage()));
  }
  // The reference is global; cleared here, it cannot reach a test that expects no services.
  BorlandIDEServices.reset();
  EXPECT_THAT(record.Failures, ElementsAre("Interface not supported"));
}

TEST(PackageLifecycle, ServicesGoneAtUnloadGiveTheAssertionOfTheEndStepAndTheObjectStillGoes) {
  // Held by pointer so that it can go before the loader, the reverse of the order in the other
  // tests.
  auto scope = std::make_unique<IDEScope>();
  LoaderRecord record;
  PackageLoader loader(record.Events());
  ASSERT_TRUE(loader.Load(BuiltPackage()));
  scope.reset();  // the IDE shuts its services down first
  loader.UnloadAll();
  // The text matches that of a failed registration; the line number, 201 against 63, tells the end
  // step from the register step.
  EXPECT_THAT(record.Failures, ElementsAre("IOTAServices not available (U_ZORV_Reg, line 201)"));
  EXPECT_EQ(Probe("expert"), 0);
  EXPECT_TRUE(loader.Packages().empty());
}

// Gives the expected menu from a copy of the IDE's own captions. With A, B, C, D, E the result is
// A, B, &ZORV, C, D, E. The list needs at least three entries, or end() - 3 would lie before its
// start.
std::vector<std::string> WithZorvMenu() {
  std::vector<std::string> menus = zorv_test::IdeMenus();
  menus.insert(menus.end() - 3, "&ZORV");
  return menus;
}

TEST(PackageLifecycle, TheStartUpTimerTicksOnceASecondAfterRegisterAndPutsTheMenuBeforeTheLastThree) {
  IDEScope scope;
  PackageLoader loader;
  ASSERT_TRUE(loader.Load(BuiltPackage()));
  ASSERT_EQ(TTimer::LiveTimers().size(), 1u);
  EXPECT_EQ(TTimer::LiveTimers()[0]->Interval(), 1000);
  // One millisecond short of the interval nothing may have happened; the next Advance(1) reaches
  // 1000 and builds the menu.
  scope.WidgetSet.Advance(999);
  EXPECT_EQ(Probe("menu_built"), 0);
  EXPECT_EQ(scope.Ide->TopItems(), zorv_test::IdeMenus());
  scope.WidgetSet.Advance(1);
  EXPECT_EQ(Probe("menu_built"), 1);
  EXPECT_EQ(Probe("timer"), 0);
  EXPECT_TRUE(TTimer::LiveTimers().empty());
  EXPECT_EQ(scope.Ide->TopItems(), WithZorvMenu());
  // Ten more seconds would show a timer that kept running as a second &ZORV entry.
  scope.WidgetSet.Advance(10000);
  EXPECT_EQ(scope.Ide->TopItems(), WithZorvMenu());

  loader.UnloadAll();
  EXPECT_EQ(scope.Ide->TopItems(), zorv_test::IdeMenus());
  EXPECT_EQ(scope.Ide->NotifierCount(), 0);
  EXPECT_TRUE(scope.WidgetSet.Exceptions().empty());
}

TEST(PackageLifecycle, UnloadBeforeTheTickDestroysTheTimerLeavesTheMenuAloneAndRemovesTheNotifier) {
  IDEScope scope;
  PackageLoader loader;
  ASSERT_TRUE(loader.Load(BuiltPackage()));
  scope.WidgetSet.Advance(500);
  ASSERT_EQ(Probe("timer"), 1);
  loader.UnloadAll();
  EXPECT_TRUE(TTimer::LiveTimers().empty());
  EXPECT_EQ(scope.Ide->TopItems(), zorv_test::IdeMenus());
  EXPECT_EQ(scope.Ide->NotifierCount(), 0);
  EXPECT_EQ(scope.Ide->Removed, 1);
  // This brings the clock to 1500 ms, past the 1000 ms at which the destroyed timer would have
  // ticked.
  scope.WidgetSet.Advance(1000);
  EXPECT_EQ(scope.Ide->TopItems(), zorv_test::IdeMenus());
}

TEST(PackageLifecycle, AMenuTooShortForTheInsertionIsReportedByTheIdeAndLeavesNoMenu) {
  // With two menus the place before the last three would be 2 - 3 = -1, which the menu refuses.
  IDEScope scope({"&File", "&Help"});
  PackageLoader loader;
  ASSERT_TRUE(loader.Load(BuiltPackage()));
  scope.WidgetSet.Advance(1000);
  // The error raised in the tick is collected by the widget set and does not come out of Advance.
  ASSERT_EQ(scope.WidgetSet.Exceptions().size(), 1u);
  EXPECT_EQ(scope.WidgetSet.Exceptions()[0].ClassName, "EMenuError");
  EXPECT_EQ(Probe("menu_built"), 0);
  // The timer is gone although the build failed, which is why the second Advance below adds no
  // further exception.
  EXPECT_EQ(Probe("timer"), 0);
  EXPECT_EQ(scope.Ide->TopItems(), std::vector<std::string>({"&File", "&Help"}));
  scope.WidgetSet.Advance(1000);
  EXPECT_EQ(scope.WidgetSet.Exceptions().size(), 1u);  // not tried again
  loader.UnloadAll();
  EXPECT_EQ(scope.Ide->NotifierCount(), 0);
}

TEST(PackageLifecycle, UnitsStartInThePackageOrderAndEndInReverse) {
  IDEScope scope;
  LoaderRecord record;
  {
    // The end steps are recorded when this block destroys the loader, so the comparison has to
    // come after it.
    PackageLoader loader(record.Events());
    ASSERT_TRUE(loader.Load(BuiltPackage()));
  }
  const std::vector<std::string> order = {
      "U_ZORV_Notifier",     "U_ZORV_Resource",        "U_ZORV_Msg",       "U_ZORV_Func",
      "U_ZORV_Tpl_Modal",    "U_ZORV_Find_CS",         "U_ZORV_CodeSnippets", "U_Funcoes_IOTA",
      "U_ZORV_Sel_Foco",     "U_ZORV_Resource_Editor", "U_ZORV_Mod_Comps", "U_ZORV_Ren_Comps",
      "U_ZORV_Config",       "U_ZORV_Reg"};
  // The 14 units give 28 steps: +U_ZORV_Notifier to +U_ZORV_Reg, then -U_ZORV_Reg back to
  // -U_ZORV_Notifier.
  std::vector<std::string> expected;
  for (const auto& unit : order) expected.push_back("+" + unit);
  for (auto it = order.rbegin(); it != order.rend(); ++it) expected.push_back("-" + *it);
  EXPECT_THAT(record.UnitSteps, ElementsAreArray(expected));
}

TEST(PackageLifecycle, LoadsAgainAfterAnUnloadWithFreshState) {
  IDEScope scope;
  PackageLoader loader;
  ASSERT_TRUE(loader.Load(BuiltPackage()));
  // Raises the counter to 1, so the 0 read after the second load proves that the state was made
  // anew.
  scope.Ide->Compile(false);
  ASSERT_TRUE(loader.Unload(BuiltPackage()));
  ASSERT_TRUE(loader.Load(BuiltPackage()));
  EXPECT_EQ(Probe("close_datasets_runs"), 0);
  EXPECT_EQ(scope.Ide->NotifierCount(), 1);
  // Added counts both loads, while NotifierCount is 1 because the unload took the first one away.
  EXPECT_EQ(scope.Ide->Added, 2);
}

}  // namespace
