/*
 * Tests run-time class information, reference-counted interfaces and the text of assertion errors.
 * The sample class registers its members by name, and the tests reach them through that registry,
 * comparing the results with the plain C++ getters. Classes synthesized at run time extend the
 * sample, to check creation, inheritance and hiding of properties. The interface test counts
 * destructor runs to see when the last reference goes.
 */
#include <gtest/gtest.h>

#include "rtl/interfaces.h"
#include "rtl/persistent.h"
#include "rtl/typinfo.h"
#include "tests/support/expect_raises.h"

namespace {

enum class TShade { shLight, shDark };

// Carries one property of each kind registered below. The field initializers repeat the defaults
// given there, so a fresh object counts as unchanged; alter both together.
class TSample : public TPersistent {
  RTL_DECLARE_CLASS(TSample, TPersistent)
public:
  int GetCount() const { return fCount; }
  void SetCount(int value) { fCount = value; }
  bool GetOn() const { return fOn; }
  void SetOn(bool value) { fOn = value; }
  std::string GetCaption() const { return fCaption; }
  void SetCaption(const std::string& value) { fCaption = value; }
  TShade GetShade() const { return fShade; }
  void SetShade(TShade value) { fShade = value; }
  unsigned GetAnchors() const { return fAnchors; }
  void SetAnchors(unsigned value) { fAnchors = value; }
  TSample* GetBuddy() const { return fBuddy; }
  void SetBuddy(TSample* value) { fBuddy = value; }
  void Touch(TObject*) { ++fTouched; }

  // Has the signature of Touch, so that method can be bound to this event by name.
  std::function<void(TObject*)> OnTouch;
  int fTouched = 0;

private:
  int fCount = 0;
  bool fOn = false;
  std::string fCaption;
  TShade fShade = TShade::shLight;
  unsigned fAnchors = 3;
  TSample* fBuddy = nullptr;
};

RTL_IMPLEMENT_CLASS(TSample) {
  b.Property("Count", &TSample::GetCount, &TSample::SetCount, 0);
  b.Property("On", &TSample::GetOn, &TSample::SetOn, false);
  b.Property("Caption", &TSample::GetCaption, &TSample::SetCaption);
  // The position of a name is its ordinal, so the list must follow the order of TShade: shDark is
  // 1.
  b.Enum("Shade", &TSample::GetShade, &TSample::SetShade, {"shLight", "shDark"}, TShade::shLight);
  // The position of a name is its bit: akLeft 1, akTop 2, akRight 4. The default 3 is therefore
  // [akLeft,akTop].
  b.Set("Anchors", &TSample::GetAnchors, &TSample::SetAnchors, {"akLeft", "akTop", "akRight"}, 3);
  b.Reference("Buddy", &TSample::GetBuddy, &TSample::SetBuddy);
  b.Event("OnTouch", &TSample::OnTouch);
  b.Method<std::function<void(TObject*)>>("Touch", &TSample::Touch);
}

TEST(ObjectModel, ClassNamesAncestryAndRegistry) {
  TSample sample;
  EXPECT_EQ(sample.ClassName(), "TSample");
  EXPECT_TRUE(sample.InheritsFrom(TPersistent::StaticClass()));
  EXPECT_TRUE(Is<TPersistent>(&sample));
  // The lookup ignores case and yields the very same class object, not an equal one.
  EXPECT_EQ(GetClass("tsample"), TSample::StaticClass());
  EXPECT_THROW(FindClass("TNoSuchClass"), EClassNotFound);
  // Create hands over a raw pointer, which the caller has to delete.
  std::unique_ptr<TObject> made(FindClass("TSample")->Create());
  EXPECT_TRUE(Is<TSample>(made.get()));
}

TEST(ObjectModel, SynthesizedClassCreatesNearestRealAncestor) {
  // No C++ type stands behind this class: Create builds a TSample that reports the synthesized
  // name.
  TMetaClass* cls = SynthesizeClass("TThirdPartyThing", TSample::StaticClass());
  AddStoredProperty(*cls, "Flavour", TPropKind::String, Variant(""));
  std::unique_ptr<TObject> made(cls->Create());
  EXPECT_EQ(made->ClassName(), "TThirdPartyThing");
  EXPECT_TRUE(Is<TSample>(made.get()));
  EXPECT_NE(GetPropInfo(made.get(), "Count"), nullptr);
  SetPropValue(made.get(), "Flavour", "mint");
  EXPECT_EQ(GetStrProp(made.get(), "Flavour"), "mint");
  // A property added to a descendant must not leak up into its ancestor.
  EXPECT_EQ(GetPropInfo(TSample::StaticClass(), "Flavour"), nullptr);
}

TEST(ObjectModel, PropertiesByName) {
  TSample sample, other;
  EXPECT_EQ(GetPropInfo(&sample, "NoSuch"), nullptr);
  // The name matches in any case, and the text is converted to the property's own type.
  SetPropValue(&sample, "count", "42");
  EXPECT_EQ(sample.GetCount(), 42);
  SetPropValue(&sample, "On", "True");
  EXPECT_TRUE(GetPropValue(&sample, "On") == true);
  SetPropValue(&sample, "Shade", "shDark");
  EXPECT_EQ(GetPropValue(&sample, "Shade").AsString(), "shDark");
  // Passing false asks for the ordinal instead of the name.
  EXPECT_EQ(GetPropValue(&sample, "Shade", false).AsInteger(), 1);
  // Blanks after the comma are accepted on writing but not produced on reading.
  SetPropValue(&sample, "Anchors", "[akTop, akRight]");
  EXPECT_EQ(GetPropValue(&sample, "Anchors").AsString(), "[akTop,akRight]");
  SetObjectProp(&sample, "Buddy", &other);
  EXPECT_EQ(GetObjectProp(&sample, "Buddy"), &other);
  EXPECT_THROW(GetPropValue(&sample, "NoSuch"), EPropertyError);
  EXPECT_THROW(SetPropValue(&sample, "Count", "abc"), EConvertError);
  // An ordinal or a set member beyond the names is no value of the property: it could
  // be neither shown nor written.
  for (int wrong : {2, -1}) EXPECT_THROW(SetPropValue(&sample, "Shade", Variant(wrong)), EPropertyError) << wrong;
  // Bit 20 is set, while only bits 0 to 2 have names.
  EXPECT_THROW(SetPropValue(&sample, "Anchors", Variant(1 << 20)), EPropertyError);
  // The refused writes above must have left the earlier values in place.
  EXPECT_EQ(GetPropValue(&sample, "Shade").AsString(), "shDark");
  EXPECT_EQ(GetPropValue(&sample, "Anchors").AsString(), "[akTop,akRight]");
  SetPropValue(&sample, "Shade", Variant(0));
  EXPECT_EQ(GetPropValue(&sample, "Shade").AsString(), "shLight");
}

// The names an AllProperties list holds, in order.
std::vector<std::string> PropertyNames(TClass cls) {
  std::vector<std::string> names;
  for (const TPropInfo* p : cls->AllProperties()) names.push_back(p->Name);
  return names;
}

// A class's properties are looked up in a table kept between calls: what a class learns
// or hides later, itself or an ancestor, must reach every descendant looked up before.
TEST(ObjectModel, PropertiesLearnedLaterReachDescendants) {
  TMetaClass* base = SynthesizeClass("TLaterBase", TSample::StaticClass());
  TMetaClass* middle = SynthesizeClass("TLaterMiddle", base);
  TMetaClass* leaf = SynthesizeClass("TLaterLeaf", middle);
  AddStoredProperty(*base, "Flavour", TPropKind::String, Variant(""));
  // Counted rather than written as a number, so new TSample properties don't break the test. It is
  // also the index of the first property added below TSample.
  const size_t inherited = TSample::StaticClass()->AllProperties().size();
  EXPECT_EQ(PropertyNames(leaf).size(), inherited + 1);
  // Both lookups give the same descriptor: a descendant shares its ancestor's, it gets no copy.
  EXPECT_EQ(leaf->FindProperty("FLAVOUR"), base->FindProperty("flavour"));
  // This miss comes before Scent exists on purpose: if it were remembered, the lookup after the
  // addition would fail.
  EXPECT_EQ(leaf->FindProperty("Scent"), nullptr);

  AddStoredProperty(*base, "Scent", TPropKind::String, Variant(""));
  ASSERT_NE(leaf->FindProperty("scent"), nullptr);
  EXPECT_EQ(PropertyNames(leaf).back(), "Scent");
  // Redeclared lower down: the most derived declaration, at the first one's place.
  TPropInfo& own = AddStoredProperty(*leaf, "flavour", TPropKind::Integer, Variant(0));
  EXPECT_EQ(leaf->FindProperty("Flavour"), &own);
  EXPECT_EQ(middle->FindProperty("Flavour")->Kind, TPropKind::String);
  std::vector<std::string> names = PropertyNames(leaf);
  // Flavour keeps its place but takes the leaf's spelling. The total is inherited + 2, Flavour and
  // Scent, as redeclaring adds no entry.
  EXPECT_EQ(names[inherited], "flavour");
  EXPECT_EQ(names.size(), inherited + 2);
  // Hidden in the middle: gone from the middle and from the leaf that does not redeclare it.
  middle->RemoveProperty("SCENT");
  EXPECT_EQ(middle->FindProperty("Scent"), nullptr);
  EXPECT_EQ(leaf->FindProperty("Scent"), nullptr);
  EXPECT_NE(base->FindProperty("Scent"), nullptr);
  EXPECT_EQ(PropertyNames(leaf).size(), inherited + 1);
  // Caption comes from TSample itself; hiding it here must leave TSample's own list alone.
  middle->RemoveProperty("Caption");
  EXPECT_EQ(leaf->FindProperty("caption"), nullptr);
  EXPECT_NE(GetPropInfo(TSample::StaticClass(), "caption"), nullptr);
  // Learned again below the hiding class: published again, at the end of the list.
  AddStoredProperty(*leaf, "Caption", TPropKind::String, Variant(""));
  EXPECT_NE(leaf->FindProperty("Caption"), nullptr);
  EXPECT_EQ(PropertyNames(leaf).back(), "Caption");
  EXPECT_EQ(middle->FindProperty("Caption"), nullptr);
}

TEST(ObjectModel, DefaultsAndEvents) {
  TSample sample;
  const TPropInfo* count = GetPropInfo(&sample, "Count");
  EXPECT_TRUE(IsDefaultPropValue(&sample, *count));
  sample.SetCount(1);
  EXPECT_FALSE(IsDefaultPropValue(&sample, *count));

  TSample root;
  // Binds the method to root while the event belongs to sample, so the count rising on root shows
  // which object was called.
  TMethodRef ref{&root, "Touch", root.MethodAddress("Touch")};
  SetMethodProp(&sample, "OnTouch", ref);
  sample.OnTouch(&sample);
  EXPECT_EQ(root.fTouched, 1);
  EXPECT_EQ(GetMethodProp(&sample, "OnTouch").Name, "Touch");
}

struct IGreeter : IInterface {
  RTL_INTERFACE(IGreeter, IInterface, "{717302B6-6EF7-4F54-B3AC-3DEF8BD06BB9}")
  virtual std::string Greet() = 0;
};
struct ILoudGreeter : IGreeter {
  RTL_INTERFACE(ILoudGreeter, IGreeter, "{BDA59FD8-95C1-4D21-926E-8ADE9190D4B2}")
};
// TGreeter does not implement this one, which makes it the query that has to fail.
struct IOther : IInterface {
  RTL_INTERFACE(IOther, IInterface, "{19B3150A-AC4B-49B3-B078-877C87AAD948}")
};

int destroyed = 0;
class TGreeter : public TInterfacedObject, public ILoudGreeter {
public:
  ~TGreeter() override { ++destroyed; }
  RTL_IMPLEMENT_IINTERFACE(TGreeter, ILoudGreeter)
  std::string Greet() override { return "hi"; }
};

TEST(Interfaces, QueryCountAndCast) {
  // The counter is global, so it is reset in case the test runs more than once in a process.
  destroyed = 0;
  {
    // The second pointer below shares this object. Both go at the end of the block, and exactly
    // one destructor run must follow.
    IPtr<ILoudGreeter> loud(new TGreeter);
    IPtr<IGreeter> plain = Supports<IGreeter>(loud);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->Greet(), "hi");
    EXPECT_FALSE(Supports<IOther>(loud));
    // Supports answers a missing interface with an empty pointer, IntfCast raises. An empty source
    // is no error to IntfCast: it gives an empty result.
    EXPECT_THROW(IntfCast<IOther>(loud), EIntfCastError);
    EXPECT_FALSE(IntfCast<IOther>(IPtr<IGreeter>()));
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(Exceptions, AssertionCarriesUnitAndLine) {
  // The unit and line are arguments of the call, not the place of this test, and the message is
  // built from them.
  EXPECT_THAT([] { Assert(false, "IOTAServices not available", "U_ZORV_Reg", 63); },
              ::testing::Throws<EAssertionFailed>(::testing::AllOf(
                  ::testing::Property(&EAssertionFailed::Message, "IOTAServices not available (U_ZORV_Reg, line 63)"),
                  ::testing::Property(&EAssertionFailed::Line, 63))));
}

}  // namespace
