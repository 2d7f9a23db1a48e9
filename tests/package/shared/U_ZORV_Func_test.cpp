// The package's two routines between the dialogs and the table store: opening a table
// from the package directory and finding a record by a key text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "headless/gestures.h"
#include "headless/headless.h"
#include "package/shared/U_ZORV_Func.h"
#include "tests/support/dataset_helpers.h"

using namespace zdb_test;
using ::testing::ElementsAre;

namespace {

// Drives PR_Abre_DataSet and FN_Locate over table files that a test writes before opening them.
// SetUp points the global v_Diretorio_Package at the fixture's directory, so the bare file name
// given to Open is looked up there, whatever file name the table was designed with. The tests then
// judge the outcome by the table's state and record number and by the messages gathered in
// fWidgets. The two routines fail differently: a file that cannot be opened ends in a message,
// while a failed search throws to its caller.
class OpenSearchTest : public TableFileTest {
protected:
  // The base goes first, as fDir is copied into the package's global right after it.
  void SetUp() override {
    TableFileTest::SetUp();
    v_Diretorio_Package = fDir;
  }
  // The directory is a global of the package, so it is cleared here and does not leak into the
  // next test.
  void TearDown() override {
    v_Diretorio_Package.clear();
    TableFileTest::TearDown();
  }
  void Open(TClientDataSet* table, const std::string& file) { PR_Abre_DataSet(table, file); }
  // With exact the whole field text must match; without it a part of the text is enough.
  bool Locate(TClientDataSet* table, const std::string& field, const std::string& value, bool exact = true) {
    return FN_Locate(table, field, value, exact);
  }

  THeadlessWidgetSet fWidgets;
};

const std::string kNomFields =
    "<FIELD attrname=\"NM_CLASSE\" fieldtype=\"string\" WIDTH=\"60\"/>"
    "<FIELD attrname=\"TX_NOMECLATURA\" fieldtype=\"string\" WIDTH=\"10\"/>";

// The values go into the XML attributes unescaped, so pass text without quotes, ampersands or
// angle brackets.
std::string NomRow(const std::string& cls, const std::string& prefix) {
  return "<ROW NM_CLASSE=\"" + cls + "\" TX_NOMECLATURA=\"" + prefix + "\"/>";
}

// The order of the rows matters to the tests below: TButton stands at records 2 and 4 with
// different prefixes, TEdit at 3 has the only empty prefix, and TBitBtn is the last of five.
std::string Naming() {
  return MakePacket(kNomFields, NomRow("TLabel", "lbl_") + NomRow("TButton", "btn_") + NomRow("TEdit", "") +
                                    NomRow("TButton", "second_") + NomRow("TBitBtn", "bbtn_"));
}

// ---- PR_Abre_DataSet --------------------------------------------------------------------

TEST_F(OpenSearchTest, OpensTheFileOfThePackageDirectoryInPlaceOfTheDesignedOne) {
  WriteFile("ZORVIDEx_Nom.xml", Naming());
  TClientDataSet* table = NewTable("cds_Padr_Nom", "designed.xml");
  int opened = 0;
  // Counts the openings, so that the second Open can be told from a call that leaves the open
  // table alone.
  table->AfterOpen = [&](TDataSet*) { ++opened; };
  Open(table, "ZORVIDEx_Nom.xml");
  EXPECT_TRUE(table->Active());
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(table->FileName(), fDir + "/ZORVIDEx_Nom.xml");
  EXPECT_EQ(table->RecordCount(), 5);
  EXPECT_TRUE(fWidgets.MessageTexts().empty());
  // Opened again: closed first (written back only if changed), then read anew.
  table->Edit();
  // Changes record 1, where the table stands after opening. The new text can only be seen after
  // the second Open if closing wrote it to the file.
  table->FieldByName("TX_NOMECLATURA")->SetAsString("l_");
  table->Post();
  Open(table, "ZORVIDEx_Nom.xml");
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(table->FieldByName("TX_NOMECLATURA")->AsString(), "l_");
}

TEST_F(OpenSearchTest, AMissingFileLeavesTheTableAsItWasWithoutAMessage) {
  TClientDataSet* table = NewTable("cds_CLDTS", "designed.xml");
  Open(table, "ZORVIDEx_CLDTS.xml");
  EXPECT_FALSE(table->Active());
  EXPECT_EQ(table->FileName(), Path("designed.xml"));
  EXPECT_TRUE(fWidgets.MessageTexts().empty());
}

TEST_F(OpenSearchTest, AnUnreadableFileIsReportedWithItsDirectoryAndFile) {
  WriteFile("ZORVIDEx_TCs.xml", "not a table");
  TClientDataSet* table = NewTable("cds_Snip_Groups", "designed.xml");
  Open(table, "ZORVIDEx_TCs.xml");
  EXPECT_FALSE(table->Active());
  ASSERT_EQ(fWidgets.MessageTexts().size(), 1u);
  const std::string text = fWidgets.MessageTexts()[0];
  // The text before the first line break is the store's own message; the directory and the file
  // follow on lines of their own.
  EXPECT_EQ(text.substr(text.find("\r\n")), "\r\nDirectory: " + fDir + "\r\nFile: ZORVIDEx_TCs.xml");
  EXPECT_EQ(text.rfind("Invalid data packet", 0), 0u) << text;
  // A failed opening must not write to the file, or the user would lose its contents.
  EXPECT_EQ(ReadFile("ZORVIDEx_TCs.xml"), "not a table");
}

TEST_F(OpenSearchTest, ATableThatFailsItsFieldCheckIsReportedAndStaysClosed) {
  // The file declares an integer where the field object created below expects a string, so the
  // packet itself is readable and only the field check fails.
  WriteFile("ZORVIDEx_Nom.xml", MakePacket("<FIELD attrname=\"NM_CLASSE\" fieldtype=\"i4\"/>", ""));
  TClientDataSet* table = NewTable("cds_Padr_Nom", "designed.xml");
  auto* field = new TStringField(fOwner);
  field->SetFieldName("NM_CLASSE");
  field->SetDataSet(table);
  Open(table, "ZORVIDEx_Nom.xml");
  EXPECT_FALSE(table->Active());
  ASSERT_EQ(fWidgets.MessageTexts().size(), 1u);
  EXPECT_EQ(fWidgets.MessageTexts()[0],
            "cds_Padr_Nom: Type mismatch for field 'NM_CLASSE', expecting: String actual: Integer\r\nDirectory: " +
                fDir + "\r\nFile: ZORVIDEx_Nom.xml");
}

TEST_F(OpenSearchTest, TheScriptedSessionsOwnFailureGoesThroughToItsCaller) {
  WriteFile("ZORVIDEx_Nom.xml", Naming());
  TClientDataSet* table = NewTable("cds_Padr_Nom", "designed.xml");
  // A handler asking the scripted user for a gesture that cannot be made.
  table->AfterOpen = [](TDataSet*) { gesture::RequireUsable(nullptr, "Click"); };
  // Were this exception turned into a message like the other failures of an opening, a broken test
  // script would pass unnoticed.
  EXPECT_THROW(Open(table, "ZORVIDEx_Nom.xml"), EHeadlessError);
  EXPECT_TRUE(fWidgets.MessageTexts().empty());
}

// ---- FN_Locate ---------------------------------------------------------------------------

struct LocateCase {
  // Becomes the last part of the test's name, so it must be unique and made of letters and digits
  // only.
  const char* Name;
  const char* Value;
  bool Exact;
  bool Found;
  int RecNo;  // where the table stands afterwards
};

// Adds the parameter to the same fixture, so the cases share its directory and its Open and
// Locate.
class LocateTest : public OpenSearchTest, public ::testing::WithParamInterface<LocateCase> {};

TEST_P(LocateTest, FindsTheFirstMatchOrGoesBackToTheFirstRecord) {
  WriteFile("ZORVIDEx_Nom.xml", Naming());
  TClientDataSet* table = NewTable("cds_Padr_Nom", "x.xml");
  Open(table, "ZORVIDEx_Nom.xml");
  table->Last();  // a search that finds nothing does not come back here
  const LocateCase& c = GetParam();
  EXPECT_EQ(Locate(table, "NM_CLASSE", c.Value, c.Exact), c.Found);
  EXPECT_EQ(table->RecNo(), c.RecNo);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocateTest,
    ::testing::Values(LocateCase{"ExactIgnoresCase", "tbutton", true, true, 2},
                      LocateCase{"PartOfTheText", "butt", false, true, 2},
                      LocateCase{"FirstOfTwoInTableOrder", "TBUTTON", true, true, 2},
                      LocateCase{"WholeTextOnly", "TButt", true, false, 1},
                      LocateCase{"NotFoundGoesToTheFirst", "TMemo", true, false, 1},
                      LocateCase{"EmptyPartNeverFound", "", false, false, 1},
                      LocateCase{"LettersAToZOnly", "TBİTBTN", true, false, 1}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(OpenSearchTest, AnExactEmptyValueFindsTheFirstEmptyFieldAndIntegersCompareByDigits) {
  WriteFile("ZORVIDEx_Nom.xml", Naming());
  TClientDataSet* table = NewTable("cds_Padr_Nom", "x.xml");
  Open(table, "ZORVIDEx_Nom.xml");
  // An empty text is a legal exact value and stops at record 3, whereas the same text as a part is
  // never found. The field name is given in lower case on purpose.
  EXPECT_TRUE(Locate(table, "tx_nomeclatura", "", true));
  EXPECT_EQ(table->FieldByName("NM_CLASSE")->AsString(), "TEdit");
  WriteFile("ZORVIDEx_TCs.xml", MakePacket("<FIELD attrname=\"id_tipo_cs\" fieldtype=\"i4\"/>",
                                           "<ROW id_tipo_cs=\"10\"/><ROW id_tipo_cs=\"2\"/>"));
  TClientDataSet* groups = NewTable("cds_Snip_Groups", "y.xml");
  Open(groups, "ZORVIDEx_TCs.xml");
  EXPECT_TRUE(Locate(groups, "ID_TIPO_CS", "2", true));
  EXPECT_EQ(groups->RecNo(), 2);
  // The table stands at record 2 here, yet record 1 is found: the search starts from the first
  // record, not from the current one.
  EXPECT_TRUE(Locate(groups, "ID_TIPO_CS", "0", false)) << "10 holds the digit";
  EXPECT_EQ(groups->RecNo(), 1);
}

TEST_F(OpenSearchTest, TheScanFreezesControlsButFiresAfterScrollAtEveryMove) {
  WriteFile("ZORVIDEx_Nom.xml", Naming());
  TClientDataSet* table = NewTable("cds_Padr_Nom", "x.xml");
  Open(table, "ZORVIDEx_Nom.xml");
  auto* source = new TDataSource(fOwner);
  source->SetDataSet(table);
  int followed = 0;
  source->OnDataChange = [&](TObject*, TField*) { ++followed; };
  std::vector<std::string> scrolls;
  // Both handlers are set after the opening, so only the moves of the search are logged.
  table->AfterScroll = [&](TDataSet* d) { scrolls.push_back(d->FieldByName("NM_CLASSE")->AsString()); };
  EXPECT_FALSE(Locate(table, "NM_CLASSE", "TMemo", true));
  EXPECT_THAT(scrolls, ElementsAre("TLabel", "TButton", "TEdit", "TButton", "TBitBtn", "TLabel"))
      << "First, four Next to the last, the bookmark (the Next past the last moves nothing)";
  // Six moves reach AfterScroll but only two reach the data source, because controls are disabled
  // during the scan.
  EXPECT_EQ(followed, 2) << "bound controls follow when unfrozen and on the return to the first record";
  EXPECT_FALSE(table->ControlsDisabled());
}

TEST_F(OpenSearchTest, AnEditIsEndedBeforeTheScanAndFailuresReachTheCaller) {
  WriteFile("ZORVIDEx_Nom.xml", Naming());
  TClientDataSet* table = NewTable("cds_Padr_Nom", "x.xml");
  Open(table, "ZORVIDEx_Nom.xml");
  table->SetRecNo(3);
  table->Edit();
  table->FieldByName("NM_CLASSE")->SetAsString("TMemo");
  EXPECT_TRUE(Locate(table, "NM_CLASSE", "tmemo", true)) << "the changed record was posted first";
  EXPECT_EQ(table->RecNo(), 3);
  table->Edit();
  table->FieldByName("NM_CLASSE")->SetAsString("TPanel");
  table->Cancel();
  table->Edit();  // unchanged: dropped
  // "TPanel" was cancelled above and never reached the table, so the scan ends without a match.
  EXPECT_FALSE(Locate(table, "NM_CLASSE", "TPanel", true));
  EXPECT_EQ(table->State(), dsBrowse);

  // The lookup of the field fails inside the search, which must enable the controls again before
  // the exception leaves it.
  EXPECT_EQ(ErrorOf([&] { Locate(table, "NM_NOPE", "x", true); }), "cds_Padr_Nom: Field 'NM_NOPE' not found");
  EXPECT_FALSE(table->ControlsDisabled()) << "a failure does not leave the controls frozen";
  table->Close();
  EXPECT_EQ(ErrorOf([&] { Locate(table, "NM_CLASSE", "x", true); }),
            "cds_Padr_Nom: Cannot perform this operation on a closed dataset");
  EXPECT_FALSE(table->ControlsDisabled());
}

TEST_F(OpenSearchTest, AnEmptyTableFindsNothingAndStaysEmpty) {
  WriteFile("ZORVIDEx_Nom.xml", MakePacket(kNomFields, ""));
  TClientDataSet* table = NewTable("cds_Padr_Nom", "x.xml");
  Open(table, "ZORVIDEx_Nom.xml");
  // There is no first record to go back to, and the search must not leave a new record behind.
  EXPECT_FALSE(Locate(table, "NM_CLASSE", "TButton", true));
  EXPECT_TRUE(table->IsEmpty());
  EXPECT_EQ(table->State(), dsBrowse);
}

TEST_F(OpenSearchTest, TheFilterDecidesWhichRecordsAreVisited) {
  WriteFile("ZORVIDEx_Nom.xml", Naming());
  TClientDataSet* table = NewTable("cds_Padr_Nom", "x.xml");
  Open(table, "ZORVIDEx_Nom.xml");
  table->SetFilter("TX_NOMECLATURA = 'second_'");
  table->SetFiltered(true);
  // Record 2 is also a TButton but the filter hides it, so the match is the later row, "second_".
  // TLabel is in the file too and is still not found.
  EXPECT_TRUE(Locate(table, "NM_CLASSE", "TButton", true));
  EXPECT_EQ(table->FieldByName("TX_NOMECLATURA")->AsString(), "second_");
  EXPECT_FALSE(Locate(table, "NM_CLASSE", "TLabel", true));
}

}  // namespace
