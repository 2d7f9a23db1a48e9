// The built package inside the host: registration, the compile notifier, unit steps and
// what unloading leaves behind.
#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "db/dataset.h"
#include "host/ide/ide.h"
#include "host/ide/modules.h"
#include "tests/support/ide_fixture.h"
#include "vcl/extctrls.h"

namespace {

using ::testing::ElementsAre;
using zorv::TPackageLoader;
using zorv_test::BuiltPackage;
using zorv_test::IDEScope;
using zorv_test::LoaderRecord;
using zorv_test::RegistryScope;

// The package is loaded, registers and is unloaded against one recording loader, so a failure at
// either end would land in the record. The counts on the scope's IDE are taken before and after
// the unload to show that the registration is fully undone.
TEST(PackageLifecycle, LoadsRegistersItsNotifierAndDescribesItself) {
  IDEScope scope;
  LoaderRecord record;
  TPackageLoader loader(record.Events());
  ASSERT_TRUE(loader.Load(BuiltPackage()));
  // The message part runs only when the check fails, and then the list has an element, so the
  // index 0 is valid.
  EXPECT_TRUE(record.Failures.empty()) << record.Failures[0];
  EXPECT_EQ(loader.Find(BuiltPackage())->Description, "ZORVIDExperts 1.2");
  EXPECT_TRUE(loader.Find(BuiltPackage())->Registered);
  EXPECT_EQ(scope.Ide->NotifierCount(), 1);

  // The unload is explicit because the counts below must be read while the scope's IDE is still
  // alive.
  loader.UnloadAll();
  EXPECT_EQ(scope.Ide->NotifierCount(), 0);
  EXPECT_EQ(scope.Ide->Removed, 1);
}

// The scope's Compile answers whether the compile was cancelled, so false is the good result here.
// The session's IDE in a later test answers true for a compile that went through.
TEST(PackageLifecycle, NoCompileIsCancelledByThePackage) {
  IDEScope scope;
  TPackageLoader loader;
  ASSERT_TRUE(loader.Load(BuiltPackage()));
  EXPECT_FALSE(scope.Ide->Compile(/*codeInsight=*/true));
  EXPECT_FALSE(scope.Ide->Compile(/*codeInsight=*/false));
  // Exceptions gathered by the widget set do not fail a test by themselves, so the list has to be
  // looked at.
  EXPECT_TRUE(scope.WidgetSet.Exceptions().empty());
}

TEST(PackageLifecycle, TheFirstFormOfBeforeCompileDoesNothing) {
  IDEScope scope;
  TPackageLoader loader;
  ASSERT_TRUE(loader.Load(BuiltPackage()));
  EXPECT_FALSE(scope.Ide->CompileOlderForm());
}

// The datasets the open forms hold open, as the designer holds them.
int OpenDataSets(zorv::TIde& ide) {
  // Counts direct components of each form's root only. Active() is a bool, so an open dataset adds
  // 1 and a closed one 0: three datasets of which two are open give 2.
  int open = 0;
  for (zorv::TModule* module : ide.Modules()) {
    // A module may have no form, and a form may have no root; both are passed over.
    TComponent* root = module->Form() ? module->Form()->GetRoot() : nullptr;
    if (root == nullptr) continue;
    for (int i = 0; i < root->ComponentCount(); ++i)
      if (auto* dataSet = dynamic_cast<TDataSet*>(root->Components(i))) open += dataSet->Active();
  }
  return open;
}

// With the shipped settings (automatic close on), the package closes the datasets
// before a real compile and leaves them open on a code-insight one.
TEST(PackageLifecycle, TheHostsCompileGoesThroughThePackagesNotifier) {
  // Declared first so that it is destroyed last: the session and the loader run entirely under
  // these registry contents.
  RegistryScope registry("lifecycle_compile",
                         "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\6.0\\Known Packages]\r\n\"" +
                             BuiltPackage() + "\"=\"ZORVIDExperts 1.2\"\r\n");
  THeadlessWidgetSet widgetSet;
  int compilerRuns = 0;
  zorv::TIdeOptions options;
  // Stands in for the compiler: it counts its runs and reports success, so the session's Compile
  // can succeed without building anything.
  options.Compiler = [&](zorv::TModule&) {
    ++compilerRuns;
    return true;
  };
  zorv::TIdeSession session(options);
  // Declared after the session, so even when an assertion ends the test early the package is
  // unloaded while the session still exists.
  TPackageLoader loader;
  ASSERT_TRUE(loader.Load(BuiltPackage()));
  EXPECT_EQ(session.Ide().NotifierCount(), 1);
  widgetSet.Advance(1000);  // the menu's build reads the settings
  session.Ide().Open(std::string(ZORV_SOURCE_DIR) + "/examples/Project1.dpr");
  const int open = OpenDataSets(session.Ide());
  // Without an open dataset at the start, the zero expected after the real compile would prove
  // nothing.
  ASSERT_GT(open, 0);
  // The code-insight compile has to come first: the real one closes the datasets, after which
  // there would be nothing left to be kept open.
  EXPECT_TRUE(session.Ide().Compile(true));
  EXPECT_EQ(OpenDataSets(session.Ide()), open) << "a code-insight compile closes nothing";
  EXPECT_TRUE(session.Ide().Compile(false));
  EXPECT_EQ(OpenDataSets(session.Ide()), 0);
  EXPECT_EQ(compilerRuns, 1);  // a code-insight compile runs no compiler
  EXPECT_TRUE(widgetSet.Exceptions().empty());
  EXPECT_TRUE(widgetSet.MessageTexts().empty());
  loader.UnloadAll();
  EXPECT_EQ(session.Ide().NotifierCount(), 0);
}

// The unload must take the notifier out of the IDE's list, so a later compile has nobody to call
// and still ends uncancelled.
TEST(PackageLifecycle, NoCompileReachesTheUnloadedPackage) {
  IDEScope scope;
  TPackageLoader loader;
  ASSERT_TRUE(loader.Load(BuiltPackage()));
  loader.UnloadAll();
  EXPECT_EQ(scope.Ide->NotifierCount(), 0);
  EXPECT_FALSE(scope.Ide->Compile(false));
}

TEST(PackageLifecycle, RegisterWithoutServicesFailsAsTheIdeReportsItAndUnloadRemovesNothing) {
  // The services reference is a global. One left set by another test would let Register succeed
  // and make this test meaningless.
  ASSERT_FALSE(BorlandIDEServices);
  LoaderRecord record;
  TPackageLoader loader(record.Events());
  ASSERT_TRUE(loader.Load(BuiltPackage()));  // stays loaded, unregistered
  EXPECT_THAT(record.Failures, ElementsAre("IOTAServices not available (U_ZORV_Reg, line 63)"));
  EXPECT_FALSE(loader.Find(BuiltPackage())->Registered);
  // The start-up timer belongs to a successful Register, so a failed one must leave none running.
  EXPECT_TRUE(TTimer::LiveTimers().empty());

  // An IDE that appears afterwards is not asked to remove anything.
  IDEScope scope;
  // The unload now finds services, yet Removed stays 0 because the package never added a notifier.
  // The failure count of 1 is still the one from Register.
  loader.UnloadAll();
  EXPECT_EQ(scope.Ide->Removed, 0);
  EXPECT_EQ(record.Failures.size(), 1u);
}

// An IDE whose service reference lacks the services interface.
class TNoServices : public TInterfacedObject, public IOTANotifier {
public:
  // Only IOTANotifier is named here, so a request for the services interface is turned down. The
  // empty methods below exist to make the class concrete.
  RTL_IMPLEMENT_IINTERFACE(TNoServices, IOTANotifier)
  void AfterSave() override {}
  void BeforeSave() override {}
  void Destroyed() override {}
  void Modified() override {}
};

TEST(PackageLifecycle, ServiceReferenceWithoutTheServicesGivesTheInterfaceCastError) {
  // The cast picks the IOTANotifier base as the way to IInterface. The reference is therefore set
  // but of the wrong kind, a different case from the empty one above.
  BorlandIDEServices = IPtr<IInterface>(static_cast<IOTANotifier*>(new TNoServices));
  LoaderRecord record;
  {
    // The inner block destroys the loader, and so unloads the package, while the wrong reference
    // is still in place. The single recorded failure shows that the unload adds none.
    TPackageLoader loader(record.Events());
    ASSERT_TRUE(loader.Load(BuiltPackage()));
  }
  // Clears the global for the tests that follow, some of which need it empty.
  BorlandIDEServices.reset();
  EXPECT_THAT(record.Failures, ElementsAre("Interface not supported"));
}

TEST(PackageLifecycle, ServicesGoneAtUnloadGiveTheAssertionOfTheEndStepAndTheObjectStillGoes) {
  // Held by pointer so that the IDE can be ended before the loader, against the usual order of
  // destruction.
  auto scope = std::make_unique<IDEScope>();
  LoaderRecord record;
  TPackageLoader loader(record.Events());
  ASSERT_TRUE(loader.Load(BuiltPackage()));
  scope.reset();  // the IDE shuts its services down first
  loader.UnloadAll();
  EXPECT_THAT(record.Failures, ElementsAre("IOTAServices not available (U_ZORV_Reg, line 201)"));
  // A failing end step is reported but does not keep the package in the loader's list.
  EXPECT_TRUE(loader.Packages().empty());
}

// Builds the expected menu bar by inserting before the third item from the end: A, B, C, D, E
// becomes A, B, &ZORV, C, D, E. The list must hold at least three items, or the iterator would lie
// before its beginning.
std::vector<std::string> WithZorvMenu() {
  std::vector<std::string> menus = zorv_test::IdeMenus();
  menus.insert(menus.end() - 3, "&ZORV");
  return menus;
}

TEST(PackageLifecycle, TheStartUpTimerTicksOnceASecondAfterRegisterAndPutsTheMenuBeforeTheLastThree) {
  IDEScope scope;
  TPackageLoader loader;
  ASSERT_TRUE(loader.Load(BuiltPackage()));
  ASSERT_EQ(TTimer::LiveTimers().size(), 1u);
  EXPECT_EQ(TTimer::LiveTimers()[0]->Interval(), 1000);
  // Time is simulated and moves only through Advance. At 999 ms the timer is one millisecond short
  // of its interval, so the menu must be untouched.
  scope.WidgetSet.Advance(999);
  EXPECT_EQ(scope.Ide->TopItems(), zorv_test::IdeMenus());
  scope.WidgetSet.Advance(1);
  EXPECT_TRUE(TTimer::LiveTimers().empty());
  EXPECT_EQ(scope.Ide->TopItems(), WithZorvMenu());
  // Ten more intervals pass without a second menu, since the timer went away with its first tick.
  scope.WidgetSet.Advance(10000);
  EXPECT_EQ(scope.Ide->TopItems(), WithZorvMenu());

  loader.UnloadAll();
  EXPECT_EQ(scope.Ide->TopItems(), zorv_test::IdeMenus());
  EXPECT_EQ(scope.Ide->NotifierCount(), 0);
  EXPECT_TRUE(scope.WidgetSet.Exceptions().empty());
}

TEST(PackageLifecycle, UnloadBeforeTheTickDestroysTheTimerLeavesTheMenuAloneAndRemovesTheNotifier) {
  IDEScope scope;
  TPackageLoader loader;
  ASSERT_TRUE(loader.Load(BuiltPackage()));
  scope.WidgetSet.Advance(500);
  ASSERT_EQ(TTimer::LiveTimers().size(), 1u);
  loader.UnloadAll();
  EXPECT_TRUE(TTimer::LiveTimers().empty());
  EXPECT_EQ(scope.Ide->TopItems(), zorv_test::IdeMenus());
  EXPECT_EQ(scope.Ide->NotifierCount(), 0);
  EXPECT_EQ(scope.Ide->Removed, 1);
  // The clock reaches 1500 ms in all, past the moment of the tick, and a surviving timer would
  // have added the menu.
  scope.WidgetSet.Advance(1000);
  EXPECT_EQ(scope.Ide->TopItems(), zorv_test::IdeMenus());
}

TEST(PackageLifecycle, AMenuTooShortForTheInsertionIsReportedByTheIdeAndLeavesNoMenu) {
  // With two items there is no third from the end: the position would be 2 - 3 = -1.
  IDEScope scope({"&File", "&Help"});
  TPackageLoader loader;
  ASSERT_TRUE(loader.Load(BuiltPackage()));
  scope.WidgetSet.Advance(1000);
  ASSERT_EQ(scope.WidgetSet.Exceptions().size(), 1u);
  EXPECT_EQ(scope.WidgetSet.Exceptions()[0].ClassName, "EMenuError");
  // The timer is gone although its tick raised an exception; otherwise the same error would come
  // back every second.
  EXPECT_TRUE(TTimer::LiveTimers().empty());
  EXPECT_EQ(scope.Ide->TopItems(), std::vector<std::string>({"&File", "&Help"}));
  scope.WidgetSet.Advance(1000);
  EXPECT_EQ(scope.WidgetSet.Exceptions().size(), 1u);  // not tried again
  loader.UnloadAll();
  EXPECT_EQ(scope.Ide->NotifierCount(), 0);
}

// The steps the package's units have, as the loader is told of them: the start steps in
// the package's unit order, then the end steps in reverse (units without a step are not
// told; the order itself is tested with the package's units).
TEST(PackageLifecycle, UnitsStartInThePackageOrderAndEndInReverse) {
  IDEScope scope;
  LoaderRecord record;
  {
    // Leaving the block unloads the package, so the record holds the end steps too before it is
    // examined.
    TPackageLoader loader(record.Events());
    ASSERT_TRUE(loader.Load(BuiltPackage()));
  }
  const std::vector<std::string> order = {
      "U_ZORV_Notifier",     "U_ZORV_Resource",        "U_ZORV_Msg",       "U_ZORV_Func",
      "U_ZORV_Tpl_Modal",    "U_ZORV_Find_CS",         "U_ZORV_CodeSnippets", "U_Funcoes_IOTA",
      "U_ZORV_Sel_Foco",     "U_ZORV_Resource_Editor", "U_ZORV_Mod_Comps", "U_ZORV_Ren_Comps",
      "U_ZORV_Config",       "U_ZORV_Reg"};
  // Drops the leading '+' or '-' and gives the unit's index in the list. An unknown name gives
  // order.size(), which the first assertion in the loop rejects.
  auto position = [&](const std::string& step) {
    return std::find(order.begin(), order.end(), step.substr(1)) - order.begin();
  };
  bool ending = false;
  // Starts below every index so that a first step at index 0 passes.
  long last = -1;
  for (const std::string& step : record.UnitSteps) {
    ASSERT_LT(position(step), static_cast<long>(order.size())) << step;
    // At the first end step the bound moves past the list: with 14 names last becomes 14, so
    // U_ZORV_Reg at 13 passes, and later ones must go down from there.
    if (step[0] == '-' && !ending) ending = true, last = static_cast<long>(order.size());
    ASSERT_EQ(step[0], ending ? '-' : '+') << "a start step after an end step: " << step;
    // The comparison is strict, so a unit told twice in one direction fails, while gaps are
    // accepted for units without a step.
    if (ending) EXPECT_LT(position(step), last) << step;
    else EXPECT_GT(position(step), last) << step;
    last = position(step);
  }
  // The loop would also pass on an empty record, so some steps are required by name.
  EXPECT_THAT(record.UnitSteps, ::testing::Contains("+U_ZORV_Reg"));
  EXPECT_THAT(record.UnitSteps, ::testing::Contains("-U_ZORV_Reg"));
  EXPECT_THAT(record.UnitSteps, ::testing::Contains("-U_ZORV_Func"));
}

TEST(PackageLifecycle, LoadsAgainAfterAnUnloadWithFreshState) {
  IDEScope scope;
  TPackageLoader loader;
  ASSERT_TRUE(loader.Load(BuiltPackage()));
  // A compile in between gives the first load something to do, so that the second load does not
  // follow an idle one.
  scope.Ide->Compile(false);
  ASSERT_TRUE(loader.Unload(BuiltPackage()));
  ASSERT_TRUE(loader.Load(BuiltPackage()));
  EXPECT_EQ(scope.Ide->NotifierCount(), 1);
  // Added counts over both loads, while NotifierCount shows only what is registered now: two
  // added, one removed, one left.
  EXPECT_EQ(scope.Ide->Added, 2);
}

}  // namespace
