/*
 * Reads and writes properties by name on a small probe class with one string and one object
 * property. The class macros register the probe and tie each published name to its getter and
 * setter, and calls such as GetStrProp reach those through the class. Extra properties are the
 * opposite case: they are stored with one object, and the class lookup does not find them.
 */
#include "rtl/typinfo.h"

#include <gtest/gtest.h>

#include "rtl/exceptions.h"
#include "rtl/persistent.h"

namespace {

class TTypInfoProbe : public TPersistent {
  RTL_DECLARE_CLASS(TTypInfoProbe, TPersistent)
public:
  std::string GetCaption() const { return fCaption; }
  void SetCaption(const std::string& value) { fCaption = value; }
  TPersistent* GetLink() const { return fLink; }
  void SetLink(TPersistent* value) { fLink = value; }

private:
  std::string fCaption;
  // Not owned: the probe never deletes it, and the test links an object on the stack.
  TPersistent* fLink = nullptr;
};

// The names given here are the ones that lookups match, so they must agree with the strings used
// in the tests.
RTL_IMPLEMENT_CLASS(TTypInfoProbe) {
  b.Property("Caption", &TTypInfoProbe::GetCaption, &TTypInfoProbe::SetCaption);
  b.Reference("Link", &TTypInfoProbe::GetLink, &TTypInfoProbe::SetLink);
}

TEST(TypInfo, StringAndObjectPropertiesByName) {
  TTypInfoProbe probe, other;
  SetStrProp(&probe, "Caption", "Ação");
  EXPECT_EQ(probe.GetCaption(), "Ação");
  EXPECT_EQ(GetStrProp(&probe, "caption"), "Ação");  // names ignore letter case
  EXPECT_EQ(GetPropValue(&probe, "Caption").VarType(), TVarType::varString);
  EXPECT_EQ(GetObjectProp(&probe, "Link"), nullptr);
  SetObjectProp(&probe, "Link", &other);
  // The class argument states what the object must be; a probe passes both as its base class and
  // as its own.
  EXPECT_EQ(GetObjectProp(&probe, "Link", TPersistent::StaticClass()), &other);
  EXPECT_EQ(GetObjectProp(&probe, "Link", TTypInfoProbe::StaticClass()), &other);
  EXPECT_THROW(SetStrProp(&probe, "NoSuch", "x"), EPropertyError);
  EXPECT_NE(GetPropInfo(TTypInfoProbe::StaticClass(), "Caption"), nullptr);
  // Lookup does not reach down: a base class knows nothing of what a derived class publishes.
  EXPECT_EQ(GetPropInfo(TPersistent::StaticClass(), "Caption"), nullptr);
}

TEST(TypInfo, ExtraPropertiesStayWithTheObject) {
  TTypInfoProbe probe;
  EXPECT_TRUE(probe.ExtraProps().empty());
  probe.SetExtraProp("DesignSize", Variant("(10, 20)"));
  probe.SetExtraProp("ExplicitLeft", Variant(8));
  probe.SetExtraProp("DesignSize", Variant("(30, 40)"));  // replaced, not added
  ASSERT_EQ(probe.ExtraProps().size(), 2u);
  // Setting the name again kept its place, so it is still first.
  EXPECT_EQ(probe.ExtraProps()[0].Name, "DesignSize");
  ASSERT_NE(probe.FindExtraProp("ExplicitLeft"), nullptr);
  EXPECT_EQ(probe.FindExtraProp("ExplicitLeft")->Value.AsInteger(), 8);
  EXPECT_EQ(probe.FindExtraProp("DesignSize")->Value.AsString(), "(30, 40)");
  EXPECT_EQ(GetPropInfo(&probe, "DesignSize"), nullptr);  // no class publishes it
  EXPECT_TRUE(probe.RemoveExtraProp("DesignSize"));
  EXPECT_FALSE(probe.RemoveExtraProp("DesignSize"));
  EXPECT_EQ(probe.FindExtraProp("DesignSize"), nullptr);
  TTypInfoProbe fresh;
  EXPECT_TRUE(fresh.ExtraProps().empty());  // kept per object, not per class
}

}  // namespace
