// Tables, fields and data sources declared in a form file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/dataset_helpers.h"
#include "db/db.h"
#include "rtl/typinfo.h"
#include "vcl/dfm_reader.h"

using namespace zdb_test;
using ::testing::ElementsAre;

namespace {

// Adds nothing to TableFileTest; the separate name only groups these tests. They lean on its
// fOwner, the root that the form text is read into, and on its file helpers.
class DataSetStreamingTest : public TableFileTest {};

// Form text names classes as strings, so each class has to be found through GetClass. The streamed
// name tells which entry failed, since one loop covers them all.
TEST_F(DataSetStreamingTest, EveryClassIsRegisteredByName) {
  for (const char* name :
       {"TDataSet", "TClientDataSet", "TDataSource", "TField", "TStringField", "TWideStringField", "TGuidField",
        "TIntegerField", "TSmallintField", "TWordField", "TAutoIncField", "TLargeintField", "TFloatField",
        "TCurrencyField", "TBCDField", "TFMTBCDField", "TBooleanField", "TDateField", "TTimeField",
        "TDateTimeField", "TSQLTimeStampField", "TBlobField", "TMemoField", "TGraphicField", "TBytesField",
        "TVarBytesField"})
    EXPECT_NE(GetClass(name), nullptr) << name;
  EXPECT_TRUE(GetClass("TClientDataSet")->InheritsFrom(TDataSet::StaticClass()));
}

TEST_F(DataSetStreamingTest, AFormFileDeclaresTheTableItsFieldsAndItsDataSource) {
  // The file has to exist before ReadDfm, because the form text declares the table active and
  // reading it opens the table. The single row has ST_BEFORE_COMPILE = 1, so it passes the
  // declared filter and RecordCount is 1.
  WriteFile("c.xml", MakePacket("<FIELD attrname=\"ST_BEFORE_COMPILE\" fieldtype=\"i4\"/>"
                                "<FIELD attrname=\"NM\" fieldtype=\"string\" WIDTH=\"30\"/>",
                                "<ROW ST_BEFORE_COMPILE=\"1\" NM=\"x\"/>"));
  // Active = True comes before the nested field objects, so a table opened at that very line would
  // not know its declared fields yet. The checks below hold only if opening waits for the rest of
  // the form.
  std::string dfm =
      "object F_Test: TComponent\n"
      "  object cds_Config: TClientDataSet\n"
      "    FileName = '" + Path("c.xml") + "'\n"
      "    Filter = 'ST_BEFORE_COMPILE = 1'\n"
      "    Filtered = True\n"
      "    ReadOnly = True\n"
      "    Active = True\n"
      "    object cds_ConfigST_BEFORE_COMPILE: TIntegerField\n"
      "      FieldName = 'ST_BEFORE_COMPILE'\n"
      "    end\n"
      "    object cds_ConfigNM: TStringField\n"
      "      DisplayLabel = 'Nome'\n"
      "      DisplayWidth = 12\n"
      "      FieldName = 'NM'\n"
      "      Size = 30\n"
      "    end\n"
      "  end\n"
      "  object ds_Config: TDataSource\n"
      "    DataSet = cds_Config\n"
      "    AutoEdit = False\n"
      "  end\n"
      "end\n";
  ReadDfm(std::string_view(dfm), fOwner);
  // The cast gives null both for a missing component and for one of another class, so the ASSERT
  // stops the test before the pointer is used.
  auto* table = dynamic_cast<TClientDataSet*>(fOwner->FindComponent("cds_Config"));
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(table->Active()) << "opened once the whole form is read";
  EXPECT_TRUE(table->ReadOnly());
  EXPECT_EQ(table->RecordCount(), 1);
  auto* nm = dynamic_cast<TStringField*>(fOwner->FindComponent("cds_ConfigNM"));
  ASSERT_NE(nm, nullptr);
  EXPECT_EQ(nm->DataSet(), table);
  EXPECT_EQ(nm->Owner(), fOwner) << "persistent fields belong to the form";
  EXPECT_EQ(nm->DisplayLabel(), "Nome");
  EXPECT_EQ(nm->DisplayWidth(), 12);
  EXPECT_EQ(nm->AsString(), "x");
  // Compares pointers: the declared field object itself serves the column, not a second one
  // generated from the file.
  EXPECT_EQ(table->Fields()[0], fOwner->FindComponent("cds_ConfigST_BEFORE_COMPILE"));
  auto* source = dynamic_cast<TDataSource*>(fOwner->FindComponent("ds_Config"));
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->DataSet(), table);
  EXPECT_FALSE(source->AutoEdit());
  // Reaches the property by name through the type information; the value must agree with Active(),
  // and setting it must really close the table.
  EXPECT_EQ(GetPropValue(table, "Active").AsBoolean(), true);
  SetPropValue(table, "Active", Variant(false));
  EXPECT_FALSE(table->Active());

  std::vector<std::string> children;
  // The fields are owned by the form yet listed as children of the table, in the order in which
  // they were declared.
  table->GetChildren([&](TComponent* c) { children.push_back(c->Name()); }, fOwner);
  EXPECT_THAT(children, ElementsAre("cds_ConfigST_BEFORE_COMPILE", "cds_ConfigNM"));
}

// The designing flag is set before the text is read, since it decides what happens when the table
// cannot open. The test never creates the named file, yet reading must not raise and Active must
// stay True as declared.
TEST_F(DataSetStreamingTest, ADesignedFormKeepsItsTableActiveWhenTheDataIsOutOfReach) {
  fOwner->SetDesigning(true);
  std::string dfm =
      "object F_Test: TComponent\n"
      "  object cds_Far: TClientDataSet\n"
      "    FileName = 'C:\\Dados\\far.xml'\n"
      "    Active = True\n"
      "  end\n"
      "end\n";
  ReadDfm(std::string_view(dfm), fOwner);
  auto* table = dynamic_cast<TClientDataSet*>(fOwner->FindComponent("cds_Far"));
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(table->Active());
  // The kept value can still be switched off through the property, although no data was ever
  // loaded.
  SetPropValue(table, "Active", Variant(false));
  EXPECT_FALSE(table->Active());
}

}  // namespace
