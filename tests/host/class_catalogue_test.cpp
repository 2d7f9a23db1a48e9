// The class catalogue: synthesized classes, their chains and properties, user extensions.
#include <gtest/gtest.h>

#include "host/ide/class_catalogue.h"
#include "rtl/typinfo.h"
#include "vcl/classes.h"
#include "tests/support/expect_raises.h"

using namespace zorv;

namespace {

// An unregistered name gives an empty chain, so a missing class fails as a readable comparison and
// ParentChain is never handed a null class.
std::vector<std::string> Chain(const std::string& name) {
  TClass cls = GetClass(name);
  return cls ? ParentChain(cls) : std::vector<std::string>{};
}

class CatalogueTest : public ::testing::Test {
protected:
  // Runs before each test of the fixture, and a CatalogueFile test calls it too, so installing the
  // standard catalogue has to work repeatedly within one process.
  void SetUp() override { TClassCatalogue::InstallStandard(); }
};

}  // namespace

TEST_F(CatalogueTest, DatasetFamiliesReachTDataSetAndPublishActive) {
  std::vector<std::string> chain = Chain("TFDQuery");
  // The chain starts at the class itself and climbs to TObject. All nine names are compared in
  // order, so an ancestor added, dropped or moved in between fails the test.
  std::vector<std::string> expected = {"TFDQuery",          "TFDCustomQuery", "TFDRdbmsDataSet", "TFDAdaptedDataSet",
                                       "TFDDataSet",        "TDataSet",       "TComponent",      "TPersistent",
                                       "TObject"};
  EXPECT_EQ(chain, expected);
  for (const char* name : {"TTable", "TQuery", "TADOQuery", "TClientDataSet", "TZQuery", "TUniQuery", "TSQLQuery"}) {
    SCOPED_TRACE(name);
    TClass cls = GetClass(name);
    // Stops here on an unknown name, because the next line dereferences cls.
    ASSERT_NE(cls, nullptr);
    EXPECT_TRUE(cls->InheritsFrom(GetClass("TDataSet")));
    EXPECT_NE(GetPropInfo(cls, "Active"), nullptr);
  }
  for (const char* name : {"TDatabase", "TADOConnection", "TFDConnection", "TUniConnection", "TZConnection"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(GetPropInfo(GetClass(name), "Connected"), nullptr);
  }
}

TEST_F(CatalogueTest, SynthesizedInstancesReportTheirClassAndKeepDefaults) {
  TClass cls = GetClass("TADOQuery");
  ASSERT_TRUE(cls);
  // Created without an owner, so the unique_ptr alone has to free the instance.
  std::unique_ptr<TObject> query(cls->Create(nullptr));
  EXPECT_EQ(query->ClassName(), "TADOQuery");
  const TPropInfo* active = GetPropInfo(query.get(), "Active");
  ASSERT_TRUE(active);
  // The check takes the instance as well as the property because it weighs the current value
  // against the default: it holds on a fresh query and stops holding once Active is set to true.
  EXPECT_TRUE(IsDefaultPropValue(query.get(), *active));
  SetPropValue(query.get(), "Active", Variant(true));
  EXPECT_FALSE(IsDefaultPropValue(query.get(), *active));
  EXPECT_TRUE(GetPropValue(query.get(), "Active").AsBoolean());
}

// The reference is set by name and read back as an object: "Table1" finds the component of that
// name under the same root, while "Nothing" matches none and raises EPropertyError. The target
// needs its name before the assignment. Deleting it must clear the property, or the holder would
// keep a dangling pointer.
TEST_F(CatalogueTest, ReferencePropertiesFollowTheirTargetAway) {
  TClassCatalogue catalogue;
  catalogue.LoadText("TRefHolder : TComponent\n  Target ref(TComponent)\n", "refs.txt");
  catalogue.Install();
  TComponent root(nullptr);
  TComponent* holder = static_cast<TComponent*>(GetClass("TRefHolder")->Create(&root));
  auto* target = new TComponent(&root);
  target->SetName("Table1");
  SetPropValue(holder, "Target", Variant("Table1"));
  EXPECT_EQ(GetObjectProp(holder, "Target"), target);
  EXPECT_THROW(SetPropValue(holder, "Target", Variant("Nothing")), EPropertyError);
  delete target;
  EXPECT_EQ(GetObjectProp(holder, "Target"), nullptr);
}

TEST_F(CatalogueTest, AnUnknownFormClassIsGuessedOnceTheSameWayUntilACatalogueDescribesIt) {
  TClass guessed = ClassForFormObject("TMyVendorThing");
  EXPECT_EQ(guessed->ClassParent()->ClassName(), "TWinControl");
  EXPECT_TRUE(IsGuessedClass(guessed));
  EXPECT_EQ(ClassForFormObject("TMyVendorThing"), guessed);  // once made, it stays
  EXPECT_FALSE(IsGuessedClass(GetClass("TLabel")));
  TClassCatalogue catalogue;
  catalogue.LoadText("TMyVendorThing : TWinControl\n  Flat bool False\n", "user.txt");
  catalogue.Install();
  // Asks through the pointer taken before Install: the catalogue has to complete the guessed class
  // in place, since code may already hold that TClass. A second class of the same name would leave
  // this one guessed and without Flat.
  EXPECT_FALSE(IsGuessedClass(guessed));
  EXPECT_NE(guessed->FindProperty("Flat"), nullptr);
}

TEST(CatalogueFile, UserCatalogueAddsClassesAndProperties) {
  // Has to come before user.Install(), which raises EReadError for a parent it cannot find;
  // TCustomADODataSet is not declared in the user's text.
  TClassCatalogue::InstallStandard();
  TClassCatalogue user;
  user.LoadText("TMyQuery : TCustomADODataSet\n  Prepared bool False\n  Mode enum(mdA|mdB) mdB\n"
                "TADOQuery : TCustomADODataSet\n  CommandTimeout int 30\n",
                "user.txt");
  user.Install();
  TClass mine = GetClass("TMyQuery");
  ASSERT_TRUE(mine);
  EXPECT_TRUE(mine->InheritsFrom(GetClass("TDataSet")));
  std::unique_ptr<TObject> q(mine->Create(nullptr));
  // mdB is the second member of the enum, so this reads the default the line declares and not
  // simply the first value.
  EXPECT_EQ(GetPropValue(q.get(), "Mode").AsString(), "mdB");
  EXPECT_NE(GetPropInfo(GetClass("TADOQuery"), "CommandTimeout"), nullptr);
}

TEST(CatalogueFile, MalformedLinesNameTheSourceAndLine) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"TA : TComponent\n  X colour\n", "user.txt(2)"},
      {"  X int\n", "user.txt(1)"},
      {"TA TComponent\n", "user.txt(1)"},
      {"TA : TComponent\n  X bool Maybe\n", "user.txt(2)"},
      {"TA : TComponent\n\nTA : TDataSet\n", "user.txt(3)"},
  };
  // These fail while the text is loaded, and the message gives source and line. Lines count from 1
  // and blank ones are included: the repeated TA after an empty line is reported as user.txt(3).
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TClassCatalogue catalogue;
    EXPECT_RAISES(catalogue.LoadText(c.text, "user.txt"), EReadError, ::testing::HasSubstr(c.message));
  }
  // Parents are resolved by Install, not by LoadText: both the orphan and the cycle below load
  // without error and are refused only when installed.
  TClassCatalogue orphan;
  orphan.LoadText("TOrphan : TNoSuchParent\n", "user.txt");
  EXPECT_THROW(orphan.Install(), EReadError);
  TClassCatalogue cycle;
  cycle.LoadText("TCycA : TCycB\nTCycB : TCycA\n", "user.txt");
  EXPECT_THROW(cycle.Install(), EReadError);
  // A catalogue that is no file to read is refused at once (a device never ends).
  for (const char* file : {"/nonexistent/catalogue.txt", "/dev/zero"})
    EXPECT_THROW(TClassCatalogue().LoadFile(file), EInOutError) << file;
}
