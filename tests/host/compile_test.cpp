// Compile notifications: every notifier in the order added, the later interface's form
// where offered, cancelling, code-insight compiles and the notifier indexes.
#include "host_fixture.h"

using namespace zorv;
using namespace zorv_test;

namespace {

// Records the calls that compile notifiers receive, as short strings in the order they arrive, and
// compares them with the expected sequence. The recorders append to this one shared list, so a
// test clears it before each compile it checks. Notifiers are registered through the services of
// the current session and are removed by index or let go when the session ends.
std::vector<std::string> gCalls;

class TRecorder : public TNotifierObject {
public:
  explicit TRecorder(std::string name, bool cancel = false) : fName(std::move(name)), fCancel(cancel) {}
  void BeforeCompile(const IPtr<IOTAProject>& project, bool isCodeInsight, bool& cancel) override {
    gCalls.push_back(fName + ".Before(" + (project ? "project" : "none") + (isCodeInsight ? ",insight" : "") + ")");
    // Only ever sets the flag, so a notifier that does not cancel leaves an earlier one's decision
    // standing.
    if (fCancel) cancel = true;
  }
  void AfterCompile(bool succeeded, bool isCodeInsight) override {
    gCalls.push_back(fName + ".After(" + (succeeded ? "ok" : "failed") + (isCodeInsight ? ",insight" : "") + ")");
  }

private:
  std::string fName;
  bool fCancel;
};

// A notifier that offers only the older interface.
class TOldRecorder : public TInterfacedObject, public IOTAIDENotifier {
public:
  RTL_IMPLEMENT_IINTERFACE(TOldRecorder, IOTAIDENotifier)
  void AfterSave() override {}
  void BeforeSave() override {}
  void Destroyed() override {}
  void Modified() override {}
  void FileNotification(TOTAFileNotification, const std::string&, bool&) override {}
  // This interface has no code-insight argument, so the recorded name carries no such mark.
  void BeforeCompile(const IPtr<IOTAProject>&, bool&) override { gCalls.push_back("old.Before"); }
  void AfterCompile(bool) override { gCalls.push_back("old.After"); }
};

using CompileTest = IdeFixture;

}  // namespace

TEST_F(CompileTest, NotifiersHearOfTheCompileInTheOrderAdded) {
  gCalls.clear();
  Open("Project1.dpr");
  auto services = IntfCast<IOTAServices>(BorlandIDEServices);
  int a = services->AddNotifier(IPtr<IOTAIDENotifier>(new TRecorder("a")));
  int old = services->AddNotifier(IPtr<IOTAIDENotifier>(new TOldRecorder));
  int b = services->AddNotifier(IPtr<IOTAIDENotifier>(new TRecorder("b")));
  for (int index : {a, old, b}) EXPECT_NE(index, -1);
  EXPECT_NE(a, b);
  EXPECT_TRUE(Ide().Compile());
  // All the Before calls come first and then all the After calls, each round in the order of
  // adding.
  std::vector<std::string> expected = {"a.Before(project)", "old.Before", "b.Before(project)",
                                       "a.After(ok)",       "old.After",  "b.After(ok)"};
  EXPECT_EQ(gCalls, expected);

  gCalls.clear();
  EXPECT_TRUE(Ide().Compile(true));
  // The old recorder is missing here: a code-insight compile is not reported to a notifier that
  // could not tell it from a real one.
  expected = {"a.Before(project,insight)", "b.Before(project,insight)", "a.After(ok,insight)", "b.After(ok,insight)"};
  EXPECT_EQ(gCalls, expected);

  gCalls.clear();
  services->RemoveNotifier(a);
  services->RemoveNotifier(a);  // twice: ignored
  services->RemoveNotifier(12345);
  EXPECT_TRUE(Ide().Compile());
  expected = {"old.Before", "b.Before(project)", "old.After", "b.After(ok)"};
  EXPECT_EQ(gCalls, expected);
  // A removed index is not given again.
  int c = services->AddNotifier(IPtr<IOTAIDENotifier>(new TRecorder("c")));
  // Whoever still holds the removed index a therefore cannot remove the new notifier by mistake.
  EXPECT_NE(c, a);
}

TEST_F(CompileTest, CancellingOrAFailingCompilerIsAFailedCompile) {
  gCalls.clear();
  auto services = IntfCast<IOTAServices>(BorlandIDEServices);
  services->AddNotifier(IPtr<IOTAIDENotifier>(new TRecorder("stop", true)));
  services->AddNotifier(IPtr<IOTAIDENotifier>(new TRecorder("next")));
  EXPECT_FALSE(Ide().Compile());
  // Cancelling does not cut the round short: the second notifier still gets its Before call, and
  // both hear that the compile failed. No project is open, hence "none".
  std::vector<std::string> expected = {"stop.Before(none)", "next.Before(none)", "stop.After(failed)",
                                       "next.After(failed)"};
  EXPECT_EQ(gCalls, expected);

  TIdeOptions options;
  int compiled = 0;
  // Counts the calls and reports failure: the first call makes it 1, and 1 < 0 is false.
  options.Compiler = [&](TModule&) { return ++compiled < 0; };
  // The old session is destroyed before the new one is built; assigning directly would have both
  // alive at once. The "stop" and "next" notifiers go with it.
  Session.reset();
  Session = std::make_unique<TIdeSession>(options);
  Open("Project1.dpr");
  gCalls.clear();
  IntfCast<IOTAServices>(BorlandIDEServices)->AddNotifier(IPtr<IOTAIDENotifier>(new TRecorder("n")));
  EXPECT_FALSE(Ide().Compile());
  EXPECT_EQ(compiled, 1);
  expected = {"n.Before(project)", "n.After(failed)"};
  EXPECT_EQ(gCalls, expected);
}

TEST_F(CompileTest, TheSessionLetsItsNotifiersGo) {
  IPtr<IOTAIDENotifier> mine(new TRecorder("kept"));
  IntfCast<IOTAServices>(BorlandIDEServices)->AddNotifier(mine);
  // Steps down one class at a time to the recorder behind the interface. The plain pointer adds no
  // reference, so the counts below are not disturbed.
  auto* raw = static_cast<TRecorder*>(static_cast<TNotifierObject*>(static_cast<IOTAIDENotifier50*>(mine.get())));
  // One reference is held by mine and one by the session.
  EXPECT_EQ(raw->RefCount(), 2);
  Session.reset();
  // The reference in mine keeps the recorder alive, so its count can still be read after the
  // session has gone.
  EXPECT_EQ(raw->RefCount(), 1);
}
