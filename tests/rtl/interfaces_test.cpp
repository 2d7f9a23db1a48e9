/*
 * Tests counted interface references and the exception classes. The interface tests make a
 * TCounter, pass it between IPtr references and queries, and use the alive counter to see that it
 * is destroyed when the last reference goes. The exception tests throw a class, catch it through
 * an ancestor and check that its own name and message survive, then cover the assertion and abort
 * helpers.
 */
#include "rtl/interfaces.h"

#include <gtest/gtest.h>

#include "rtl/exceptions.h"
#include "tests/support/expect_raises.h"

namespace {

struct ICounter : IInterface {
  RTL_INTERFACE(ICounter, IInterface, "{B8941355-7937-4B5C-B43B-1F1EC29F18DF}")
  virtual int Next() = 0;
};
struct INamed : IInterface {
  RTL_INTERFACE(INamed, IInterface, "{49C4EE07-B93C-45C7-9F23-EA608B533428}")
  virtual std::string Name() = 0;
};
// No class here implements this one, so queries for it have to fail.
struct IMissing : IInterface {
  RTL_INTERFACE(IMissing, IInterface, "{F4B9F0D2-CCF2-4E9D-80C6-FE269503A60D}")
};

// Number of TCounter objects now in existence: the constructor adds one, the destructor takes one
// away. Tests set it to 0 before they start.
int alive = 0;

// Implements two unrelated interfaces.
class TCounter : public TInterfacedObject, public ICounter, public INamed {
public:
  TCounter() { ++alive; }
  ~TCounter() override { --alive; }
  RTL_IMPLEMENT_IINTERFACE(TCounter, ICounter, INamed)
  int Next() override { return ++fValue; }
  std::string Name() override { return "counter"; }

private:
  // Next() adds before it returns, so a first call gives 1; the tests use that to see that they
  // reached the same, unused object.
  int fValue = 0;
};

TEST(Interfaces, ReferenceCountingDestroysOnLastRelease) {
  alive = 0;
  TCounter* object = new TCounter;
  {
    IPtr<ICounter> a(object);
    EXPECT_EQ(object->RefCount(), 1);
    IPtr<ICounter> b = a;
    EXPECT_EQ(object->RefCount(), 2);
    // A move hands b's reference over to c: b ends up empty and the count stays at 2.
    IPtr<ICounter> c = std::move(b);
    EXPECT_FALSE(b);
    EXPECT_EQ(object->RefCount(), 2);
    c.reset();
    EXPECT_EQ(object->RefCount(), 1);
    IPtr<ICounter>& same = a;  // through a reference, as self-assignment happens in real code
    // The count is 1 here, so releasing the old object before counting the new one would destroy
    // it.
    a = same;                  // self-assignment keeps the object
    EXPECT_EQ(a->Next(), 1);
    EXPECT_EQ(alive, 1);
  }
  EXPECT_EQ(alive, 0);
}

TEST(Interfaces, QueryInterfaceAnswersEveryListedInterfaceAndItsBases) {
  alive = 0;
  {
    IPtr<ICounter> counter(new TCounter);
    // Starts as a non-null value, so the null check below proves that a failed query clears it.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_FALSE(counter->QueryInterface(IMissing::IID, &out));
    EXPECT_EQ(out, nullptr);
    ASSERT_TRUE(counter->QueryInterface(INamed::IID, &out));
    // Adopt takes over the count the query added. Counting again would leave one reference too
    // many, and alive would end at 1.
    IPtr<INamed> named = IPtr<INamed>::Adopt(static_cast<INamed*>(out));  // already counted
    EXPECT_EQ(named->Name(), "counter");
    IPtr<IInterface> base = Supports<IInterface>(named);
    EXPECT_TRUE(base);
    // Goes from one interface to the other through the object; a plain cast between these
    // unrelated types would not find it.
    IPtr<ICounter> again = Supports<ICounter>(named);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Next(), 1);
    EXPECT_FALSE(Supports<IMissing>(named));
    // A null pointer and an empty reference both answer "not supported" rather than being called.
    EXPECT_FALSE(Supports<ICounter>(static_cast<IInterface*>(nullptr)));
    EXPECT_FALSE(Supports<ICounter>(IPtr<INamed>()));
    EXPECT_RAISES(IntfCast<IMissing>(named), EIntfCastError, "Interface not supported");
  }
  EXPECT_EQ(alive, 0);  // the queries counted and released exactly
}

TEST(Interfaces, IdentifiersCompareByText) {
  EXPECT_TRUE(ICounter::IID == TGUID{"{B8941355-7937-4B5C-B43B-1F1EC29F18DF}"});
  EXPECT_FALSE(ICounter::IID == INamed::IID);
  // A derived interface has an identifier of its own and does not take over its base's.
  EXPECT_FALSE(ICounter::IID == IInterface::IID);
  EXPECT_STREQ(ICounter::InterfaceName, "ICounter");
}

TEST(Exceptions, FamilyAndClassNames) {
  try {
    throw EFOpenError("Cannot open file \"x\"");
  } catch (const EStreamError& e) {
    // Caught as the ancestor, the exception still names the class that was thrown.
    EXPECT_STREQ(e.ClassName(), "EFOpenError");
    EXPECT_STREQ(e.what(), "Cannot open file \"x\"");
  }
  try {
    throw EReadError("bad");
  } catch (const Exception& e) {
    EXPECT_STREQ(e.ClassName(), "EReadError");
    EXPECT_NE(dynamic_cast<const EFilerError*>(&e), nullptr);
  }
  Exception e("first");
  e.SetMessage("second");
  EXPECT_EQ(e.Message(), "second");
  EXPECT_STREQ(EDatabaseError("x").ClassName(), "EDatabaseError");
  EXPECT_STREQ(EComponentError("x").ClassName(), "EComponentError");
  EXPECT_STREQ(EOSError("x").ClassName(), "EOSError");
  EXPECT_STREQ(EConvertError("x").ClassName(), "EConvertError");
  EXPECT_STREQ(EIntfCastError("x").ClassName(), "EIntfCastError");
}

TEST(Exceptions, AssertAndAbort) {
  EXPECT_NO_THROW(Assert(true, "never", "U_ZORV_Reg", 63));
  try {
    Assert(false, "IOTAServices not available", "U_ZORV_Reg", 201);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.ClassName(), "EAssertionFailed");
    // The message joins the text, unit and line; the checks below read the same parts separately.
    EXPECT_EQ(e.Message(), "IOTAServices not available (U_ZORV_Reg, line 201)");
    const auto& failed = dynamic_cast<const EAssertionFailed&>(e);
    EXPECT_EQ(failed.AssertMessage(), "IOTAServices not available");
    EXPECT_EQ(failed.Unit(), "U_ZORV_Reg");
    EXPECT_EQ(failed.Line(), 201);
  }
  // With an empty text, "Assertion failed" takes its place in the message.
  EXPECT_RAISES(Assert(false, "", "U", 1), EAssertionFailed, "Assertion failed (U, line 1)");
  EXPECT_THROW(Abort(), EAbort);
}

}  // namespace
