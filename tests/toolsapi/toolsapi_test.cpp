// Query rules of the tools interfaces and the notifier base class.
#include <gtest/gtest.h>

#include "toolsapi/toolsapi.h"

namespace {

// A services object answering only IOTAServices, as a minimal IDE would.
class TOnlyServices : public TInterfacedObject, public IOTAServices {
public:
  // A query is answered for the interfaces named here and no others, which is why casts to
  // INTAServices and IOTAModuleServices fail in the tests.
  RTL_IMPLEMENT_IINTERFACE(TOnlyServices, IOTAServices)
  int AddNotifier(const IPtr<IOTAIDENotifier>& n) override {
    // Storing the reference keeps the notifier alive after the call. There is one slot, so another
    // call would replace the first notifier.
    held = n;
    return 0;
  }
  // With a single slot the index does not matter; letting go of the last reference destroys the
  // notifier.
  void RemoveNotifier(int) override { held.reset(); }
  std::string GetBaseRegistryKey() override { return "Software\\Borland\\Delphi\\6.0"; }
  IPtr<IOTAIDENotifier> held;
};

class TCountingNotifier : public TNotifierObject {
public:
  explicit TCountingNotifier(int* destroyed) : fDestroyed(destroyed) {}
  ~TCountingNotifier() override { ++*fDestroyed; }
  // Counts compiles by kind. The older form without the code insight flag is not overridden, so
  // calls through it leave both counters alone.
  void BeforeCompile(const IPtr<IOTAProject>&, bool isCodeInsight, bool&) override {
    ++(isCodeInsight ? insight : normal);
  }
  int normal = 0;
  int insight = 0;

private:
  // The counter belongs to the test, since it is read after the notifier is gone; it must outlive
  // the notifier.
  int* fDestroyed;
};

// Empties the global reference when the scope ends, even if an assertion leaves the test early, so
// the next test starts without services.
struct ServicesReset {
  ~ServicesReset() { BorlandIDEServices.reset(); }
};

}  // namespace

TEST(ToolsApiQueries, EmptyReferenceGivesEmptyForEveryQuery) {
  ASSERT_FALSE(BorlandIDEServices);
  // An empty reference gives an empty result even from IntfCast, which raises only when an object
  // is present and lacks the interface.
  EXPECT_FALSE(IntfCast<IOTAServices>(BorlandIDEServices));
  EXPECT_FALSE(IntfCast<IOTAModuleServices>(BorlandIDEServices));
  EXPECT_FALSE(Supports<INTAServices>(BorlandIDEServices));
}

TEST(ToolsApiQueries, MissingInterfaceRaisesOnCastAndIsEmptyOnSupports) {
  ServicesReset reset;
  BorlandIDEServices = IPtr<IInterface>(static_cast<IOTAServices*>(new TOnlyServices));
  EXPECT_TRUE(IntfCast<IOTAServices>(BorlandIDEServices));
  EXPECT_THROW(IntfCast<IOTAModuleServices>(BorlandIDEServices), EIntfCastError);
  EXPECT_THROW(IntfCast<INTAServices>(BorlandIDEServices), EIntfCastError);
  EXPECT_FALSE(Supports<IOTAFormEditor>(BorlandIDEServices));
}

TEST(ToolsApiNotifier, AnswersEveryNotifierInterfaceAndDiesWithItsLastReference) {
  int destroyed = 0;
  {
    // This pointer owns nothing; it is valid only while notifier or as50 holds the object.
    auto* raw = new TCountingNotifier(&destroyed);
    IPtr<IOTAIDENotifier> notifier(raw);
    auto as50 = IntfCast<IOTAIDENotifier50>(notifier);
    ASSERT_TRUE(as50);
    EXPECT_TRUE(Supports<IOTANotifier>(notifier));
    EXPECT_FALSE(Supports<IOTAModule>(notifier));
    bool cancel = false;
    as50->BeforeCompile(nullptr, false, cancel);
    as50->BeforeCompile(nullptr, true, cancel);
    notifier->BeforeCompile(nullptr, cancel);  // the older form does nothing
    as50->AfterCompile(true, false);
    notifier->AfterSave();
    EXPECT_EQ(raw->normal, 1);
    EXPECT_EQ(raw->insight, 1);
    EXPECT_FALSE(cancel);
    EXPECT_TRUE(raw->InheritsFrom(TNotifierObject::StaticClass()));
  }
  // Both references end with the block above, so the count can be checked only here.
  EXPECT_EQ(destroyed, 1);
}

TEST(ToolsApiNotifier, TheIdeHoldsTheNotifierUntilItIsRemoved) {
  ServicesReset reset;
  auto* ide = new TOnlyServices;
  BorlandIDEServices = IPtr<IInterface>(static_cast<IOTAServices*>(ide));
  int destroyed = 0;
  auto services = IntfCast<IOTAServices>(BorlandIDEServices);
  // The temporary reference ends with this statement, leaving the one stored by the services to
  // keep the notifier alive until RemoveNotifier.
  int index = services->AddNotifier(IPtr<IOTAIDENotifier>(new TCountingNotifier(&destroyed)));
  EXPECT_NE(index, -1);
  EXPECT_EQ(destroyed, 0);
  services->RemoveNotifier(index);
  EXPECT_EQ(destroyed, 1);
}
