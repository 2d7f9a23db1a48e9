// Datasets over table files: opening, moving, editing, events, bookmarks, filters,
// calculated fields and writing back.
#include <cstdlib>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/support/dataset_helpers.h"
#include "db/db.h"

using namespace zdb_test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Six integer columns and no text column; used with no rows for the empty-table tests and with one
// row for the settings record.
const std::string kConfigFields =
    "<FIELD attrname=\"ST_BEFORE_COMPILE\" fieldtype=\"i4\"/><FIELD attrname=\"NR_ATALHO_CLS_DTS\" fieldtype=\"i4\"/>"
    "<FIELD attrname=\"NR_ATALHO_NOMEN\" fieldtype=\"i4\"/><FIELD attrname=\"NR_ATALHO_CONFIG\" fieldtype=\"i4\"/>"
    "<FIELD attrname=\"NR_ATALHO_RESOURCE\" fieldtype=\"i4\"/>"
    "<FIELD attrname=\"NR_ATALHO_CODE_SNIPPET\" fieldtype=\"i4\"/>";

// Two widths, 60 and 400, so that cutting can be checked at both limits. Persistent fields built
// for these columns repeat the same sizes.
const std::string kResourceFields =
    "<FIELD attrname=\"NM_FORM\" fieldtype=\"string\" WIDTH=\"60\"/>"
    "<FIELD attrname=\"NM_COMPONENTE\" fieldtype=\"string\" WIDTH=\"60\"/>"
    "<FIELD attrname=\"TX_REFERENTE\" fieldtype=\"string\" WIDTH=\"400\"/>";

// Five rows whose order and groups (1, 2, 2, 2, 3) the tests count on: positions, RecordCount and
// filter results are all written against them. "close form" has a small f on purpose of the LIKE
// checks, which tell it apart from "Form".
std::string Snippets() {
  return MakePacket(kSnippetFields, SnippetRow(1, "Form create") + SnippetRow(2, "Form show") +
                                        SnippetRow(2, "close form") + SnippetRow(2, "Open Form") +
                                        SnippetRow(3, "Strings"));
}

class DataSetTest : public TableFileTest {};

// ---- Opening, moving -----------------------------------------------------------------

TEST_F(DataSetTest, OpeningLoadsTheFileAndPutsTheCursorOnTheFirstRecord) {
  // NewTable leaves the table closed, so the handlers can be attached before Open and hear its
  // first events.
  WriteFile("s.xml", Snippets());
  TClientDataSet* t = NewTable("cds_Snippets", "s.xml");
  std::vector<std::string> events;
  // Reading a field inside AfterOpen shows that the cursor is already on record 1 when the event
  // fires; the scroll event follows it.
  t->AfterOpen = [&](TDataSet*) { events.push_back("open " + t->FieldByName("ds_code_Snipplet")->AsString()); };
  t->AfterScroll = [&](TDataSet*) { events.push_back("scroll " + std::to_string(t->RecNo())); };
  t->Open();
  EXPECT_THAT(events, ElementsAre("open Form create", "scroll 1"));
  EXPECT_TRUE(t->Active());
  EXPECT_EQ(t->State(), dsBrowse);
  EXPECT_EQ(t->RecordCount(), 5);
  EXPECT_TRUE(t->Bof());
  EXPECT_FALSE(t->Eof());
  // No field objects were created beforehand, so the table builds its own from the column list: i4
  // becomes a TIntegerField, string a TStringField with the column's width as its Size.
  EXPECT_TRUE(t->DefaultFields());
  ASSERT_EQ(t->FieldCount(), 3);
  EXPECT_TRUE(Is<TIntegerField>(t->Fields()[0]));
  EXPECT_TRUE(Is<TStringField>(t->Fields()[1]));
  EXPECT_EQ(t->Fields()[1]->Size(), 200);
}

TEST_F(DataSetTest, NextPassesTheLastRecordToEofAndEveryMoveScrolls) {
  TClientDataSet* t = OpenTable("s.xml", Snippets());
  int scrolls = 0, beforeScrolls = 0;
  t->AfterScroll = [&](TDataSet*) { ++scrolls; };
  t->BeforeScroll = [&](TDataSet*) { ++beforeScrolls; };
  std::vector<int> seen;
  // First scrolls even though the cursor is already on record 1. Four Next calls reach 2 to 5, and
  // the fifth only sets Eof, which ends the loop: 1 + 4 = 5 scrolls.
  for (t->First(); !t->Eof(); t->Next()) seen.push_back(t->RecNo());
  EXPECT_THAT(seen, ElementsAre(1, 2, 3, 4, 5));
  EXPECT_EQ(t->RecNo(), 5) << "Eof stays on the last record";
  EXPECT_EQ(scrolls, 5) << "First and the four Next that moved; the Next at the last record stays";
  EXPECT_EQ(beforeScrolls, 5);
  // MoveBy returns the distance really moved, not the one asked for: 0 at the end here, and
  // further down -4 when asked for -10 from record 5, which stops on record 1 with Bof set.
  EXPECT_EQ(t->MoveBy(3), 0);
  EXPECT_EQ(scrolls, 5) << "a move at the end scrolls nothing";
  // Eof was set while the cursor stood on record 5, so Prior goes to 4, not back to 5, and clears
  // Eof.
  t->Prior();
  EXPECT_EQ(t->RecNo(), 4);
  EXPECT_FALSE(t->Eof());
  t->Last();
  EXPECT_TRUE(t->Eof());
  EXPECT_EQ(t->MoveBy(-10), -4);
  EXPECT_TRUE(t->Bof());
  t->SetRecNo(3);
  EXPECT_EQ(t->FieldByName("DS_CODE_SNIPPLET")->AsString(), "close form");
}

// With no records Bof and Eof are both true, so a loop that runs until Eof does nothing. Fields
// still exist and give 0 or an empty string, with IsNull telling this apart from a stored value.
TEST_F(DataSetTest, AnEmptyTableIsAtEofAtOnceAndReadsEmptyValues) {
  WriteFile("c.xml", MakePacket(kConfigFields, ""));
  TClientDataSet* t = NewTable("cds_Config", "c.xml");
  int scrolls = 0;
  t->AfterScroll = [&](TDataSet*) { ++scrolls; };
  t->Open();
  EXPECT_EQ(scrolls, 0) << "no record shown";
  EXPECT_TRUE(t->Eof());
  EXPECT_TRUE(t->Bof());
  EXPECT_TRUE(t->IsEmpty());
  EXPECT_EQ(t->RecordCount(), 0);
  EXPECT_EQ(t->FieldByName("ST_BEFORE_COMPILE")->AsInteger(), 0);
  EXPECT_EQ(t->FieldByName("NR_ATALHO_NOMEN")->AsString(), "");
  EXPECT_TRUE(t->FieldByName("NR_ATALHO_NOMEN")->IsNull());
}

TEST_F(DataSetTest, SettingsRecordReadsItsShortcuts) {
  TClientDataSet* t = OpenTable(
      "c.xml", MakePacket(kConfigFields, "<ROW ST_BEFORE_COMPILE=\"1\" NR_ATALHO_CLS_DTS=\"16452\" NR_ATALHO_NOMEN=\"0\" "
                                         "NR_ATALHO_CONFIG=\"0\" NR_ATALHO_RESOURCE=\"0\" NR_ATALHO_CODE_SNIPPET=\"0\"/>"));
  EXPECT_EQ(t->FieldByName("ST_BEFORE_COMPILE")->AsInteger(), 1);
  // 0x4044 is 4 * 4096 + 68 = 16452, the number in the row. The lower-case name finds the same
  // column.
  EXPECT_EQ(t->FieldByName("nr_atalho_cls_dts")->AsInteger(), 0x4044);
  EXPECT_EQ(t->FieldByName("NR_ATALHO_CLS_DTS")->Text(), "16452");
  EXPECT_EQ(t->FieldByName("NR_ATALHO_CODE_SNIPPET")->AsInteger(), 0);
}

// The file is never written, so the last Open fails too and its message names the file. The other
// messages start with the table's name, which tells tables apart when several are in use.
TEST_F(DataSetTest, OperationsOnAClosedTableFailWithTheStoresError) {
  TClientDataSet* t = NewTable("cds_Closed", "missing.xml");
  const std::string closed = "cds_Closed: Cannot perform this operation on a closed dataset";
  EXPECT_EQ(ErrorOf([&] { t->First(); }), closed);
  EXPECT_EQ(ErrorOf([&] { t->Next(); }), closed);
  EXPECT_EQ(ErrorOf([&] { t->Edit(); }), closed);
  EXPECT_EQ(ErrorOf([&] { t->Post(); }), closed);
  EXPECT_EQ(ErrorOf([&] { t->Insert(); }), closed);
  EXPECT_EQ(ErrorOf([&] { t->RecordCount(); }), closed);
  // Looking up a field is not refused for being closed; the table simply has no field of that name
  // yet.
  EXPECT_EQ(ErrorOf([&] { t->FieldByName("x"); }), "cds_Closed: Field 'x' not found");
  EXPECT_THAT(ErrorOf([&] { t->Open(); }), HasSubstr("missing.xml"));
  EXPECT_FALSE(t->Active());
}

// One way for Open to fail. The same bytes are written before the attempt and compared afterwards,
// so each case also proves that the file was left alone.
struct OpenFailure {
  // Becomes the suffix of the generated test name, so it must be unique and made of characters
  // that googletest accepts there.
  const char* Name;
  // A string that owns its bytes, because most cases build theirs at run time with MakePacket.
  std::string Bytes;
  // Only part of the raised message has to match, so text around it may vary.
  const char* Message;
};

class OpenFailureTest : public TableFileTest, public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(OpenFailureTest, LeavesTheTableClosedAndTheFileUntouched) {
  WriteFile("t.xml", GetParam().Bytes);
  TClientDataSet* t = NewTable("cds_Nom", "t.xml");
  // This persistent string field is what makes the last two cases fail: their packets can be read,
  // but the column is absent in one and an integer in the other.
  auto* cls = new TStringField(fOwner);
  cls->SetName("cds_NomNM_CLASSE");
  cls->SetFieldName("NM_CLASSE");
  cls->SetSize(60);
  cls->SetDataSet(t);
  EXPECT_THAT(ErrorOf([&] { t->Open(); }), HasSubstr(GetParam().Message));
  EXPECT_FALSE(t->Active());
  // Closing after a failed open must do nothing; writing here would replace the user's file with a
  // table that was never loaded.
  t->Close();
  EXPECT_EQ(ReadFile("t.xml"), GetParam().Bytes) << "a file that could not be read is never written";
}

// "Damaged" is a packet cut after its first 120 bytes, so it starts properly and breaks off. The
// lambda turns each case's Name into the test name.
INSTANTIATE_TEST_SUITE_P(
    Failures, OpenFailureTest,
    ::testing::Values(
        OpenFailure{"NotAPacket", "hello", "Invalid data packet"},
        OpenFailure{"Damaged", MakePacket("<FIELD attrname=\"NM_CLASSE\" fieldtype=\"string\" WIDTH=\"60\"/>", "")
                                   .substr(0, 120),
                    "Invalid data packet"},
        OpenFailure{"MissingField", MakePacket("<FIELD attrname=\"NM_OUTRO\" fieldtype=\"string\" WIDTH=\"60\"/>", ""),
                    "cds_Nom: Field 'NM_CLASSE' not found"},
        OpenFailure{"OtherType", MakePacket("<FIELD attrname=\"NM_CLASSE\" fieldtype=\"i4\"/>", "<ROW NM_CLASSE=\"1\"/>"),
                    "cds_Nom: Type mismatch for field 'NM_CLASSE', expecting: String actual: Integer"}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- Editing ------------------------------------------------------------------------------

TEST_F(DataSetTest, EditOnAnEmptyTableStartsANewRecord) {
  TClientDataSet* t = OpenTable("c.xml", MakePacket(kConfigFields, ""));
  // The insert event proves that Edit went through the real insert path, not merely that the state
  // reads dsInsert.
  int inserts = 0;
  t->AfterInsert = [&](TDataSet*) { ++inserts; };
  t->Edit();
  EXPECT_EQ(t->State(), dsInsert);
  EXPECT_EQ(inserts, 1);
  t->FieldByName("ST_BEFORE_COMPILE")->SetAsString("0");
  t->FieldByName("NR_ATALHO_CLS_DTS")->SetAsInteger(16452);
  t->Post();
  EXPECT_EQ(t->State(), dsBrowse);
  EXPECT_EQ(t->RecordCount(), 1);
  EXPECT_EQ(t->FieldByName("ST_BEFORE_COMPILE")->AsInteger(), 0);
  // A stored 0 is not the same as no value: AsInteger gives 0 for both, and only IsNull separates
  // them.
  EXPECT_FALSE(t->FieldByName("ST_BEFORE_COMPILE")->IsNull());
}

TEST_F(DataSetTest, WritingNeedsEditModeAndConvertsText) {
  TClientDataSet* t = OpenTable("s.xml", Snippets());
  TField* id = t->FieldByName("id_tipo_cs");
  // In browse state the assignment itself raises; no edit is started on the caller's behalf.
  EXPECT_EQ(ErrorOf([&] { id->SetAsInteger(5); }), "cds_1: Dataset not in edit or insert mode");
  t->Edit();
  // A failed conversion does not end the edit, so the next assignment works without another Edit.
  // Blanks around a number are ignored: " 7 " is stored as 7.
  EXPECT_EQ(ErrorOf([&] { id->SetAsString("abc"); }), "'abc' is not a valid integer value");
  id->SetAsString(" 7 ");
  EXPECT_EQ(id->AsInteger(), 7);
  // 1 << 40 is 1099511627776, which does not fit a 32-bit integer field. It is refused with the
  // allowed range instead of being cut to its low bits.
  EXPECT_EQ(ErrorOf([&] { id->SetAsLargeInt(int64_t{1} << 40); }),
            "1099511627776 is not a valid value for field 'id_tipo_cs'. The allowed range is -2147483648 to "
            "2147483647");
  // Conversion also runs the other way: the string field stores the integer as "42" and can read
  // it back as a number.
  t->FieldByName("ds_code_Snipplet")->SetAsInteger(42);
  t->Post();
  EXPECT_EQ(t->FieldByName("ds_code_Snipplet")->AsString(), "42");
  EXPECT_EQ(t->FieldByName("ds_code_Snipplet")->AsInteger(), 42);
}

TEST_F(DataSetTest, ALongerTextKeepsItsFirstSizeCharacters) {
  TClientDataSet* t = OpenTable("m.xml", MakePacket(kResourceFields, ""));
  t->Append();
  t->FieldByName("TX_REFERENTE")->SetAsString(std::string(450, 'a'));
  // 59 letters plus two accented ones make 61 characters, one over the size of 60, so only the
  // last is dropped. In UTF-8 the text has 63 bytes, and a cut at byte 60 would split the first
  // accented letter.
  t->FieldByName("NM_FORM")->SetAsString(std::string(59, 'x') + "çé");  // characters, not bytes
  t->Post();
  EXPECT_EQ(t->FieldByName("TX_REFERENTE")->AsString(), std::string(400, 'a'));
  EXPECT_EQ(t->FieldByName("NM_FORM")->AsString(), std::string(59, 'x') + "ç");
}

// Insert at record 2 takes that position and pushes the old record 2 to 3. Append then ignores the
// cursor and adds record 7 after the six present.
TEST_F(DataSetTest, InsertPutsTheRecordAtTheCursorAndAppendAtTheEnd) {
  TClientDataSet* t = OpenTable("s.xml", Snippets());
  t->SetRecNo(2);
  t->Insert();
  t->FieldByName("ds_code_Snipplet")->SetAsString("inserted");
  t->Post();
  EXPECT_EQ(t->RecNo(), 2);
  t->Append();
  t->FieldByName("ds_code_Snipplet")->SetAsString("appended");
  t->Post();
  EXPECT_EQ(t->RecNo(), 7);
  EXPECT_THAT(Column(t, "ds_code_Snipplet"),
              ElementsAre("Form create", "inserted", "Form show", "close form", "Open Form", "Strings", "appended"));
}

TEST_F(DataSetTest, CancelDropsTheEditAndDeleteMovesToTheNextRecord) {
  TClientDataSet* t = OpenTable("s.xml", Snippets());
  t->SetRecNo(2);
  t->Edit();
  t->FieldByName("ds_code_Snipplet")->SetAsString("changed");
  t->Cancel();
  EXPECT_EQ(t->FieldByName("ds_code_Snipplet")->AsString(), "Form show");
  // Cancelling a new record removes it again and puts the cursor back where Insert found it.
  t->Insert();
  t->Cancel();
  EXPECT_EQ(t->RecNo(), 2);
  EXPECT_EQ(t->RecordCount(), 5);
  // After deleting record 2 the cursor stays at that position, now held by its successor. Deleting
  // the last record has no successor, so the cursor falls back to the one before: 5 - 2 = 3
  // records remain.
  t->Delete();
  EXPECT_EQ(t->FieldByName("ds_code_Snipplet")->AsString(), "close form");
  t->Last();
  t->Delete();
  EXPECT_EQ(t->FieldByName("ds_code_Snipplet")->AsString(), "Open Form");
  EXPECT_EQ(t->RecordCount(), 3);
}

TEST_F(DataSetTest, EveryMoveEndsAnEditPostingOnlyAChangedRecord) {
  TClientDataSet* t = OpenTable("s.xml", Snippets());
  int posts = 0;
  t->AfterPost = [&](TDataSet*) { ++posts; };
  t->Edit();
  t->FieldByName("ds_code_Snipplet")->SetAsString("changed");
  // Moving away counts as finishing the edit: the changed record is posted first, and only then
  // does the cursor move.
  t->Next();
  EXPECT_EQ(t->State(), dsBrowse);
  EXPECT_EQ(posts, 1);
  t->Edit();
  t->First();  // nothing changed: dropped
  EXPECT_EQ(posts, 1);
  t->Insert();
  // A bookmark stands for a stored record, so callers that save one during an insert must expect
  // kNoBookmark.
  TBookmark mark = t->GetBookmark();
  EXPECT_EQ(mark, kNoBookmark) << "an unposted record has no bookmark";
  t->Last();  // an unchanged new record is dropped
  EXPECT_EQ(t->RecordCount(), 5);
  EXPECT_EQ(Column(t, "ds_code_Snipplet")[0], "changed");
}

TEST_F(DataSetTest, PostFiresBeforeAndAfterAndAnAbortKeepsTheEdit) {
  TClientDataSet* t = OpenTable("s.xml", Snippets());
  std::vector<std::string> events;
  // BeforePost can veto the post: Abort throws EAbort, which passes through Post to the caller.
  // Nothing is stored and AfterPost does not fire.
  t->BeforePost = [&](TDataSet* d) {
    events.push_back("before");
    if (d->FieldByName("ds_code_Snipplet")->AsString().empty()) Abort();
  };
  t->AfterPost = [&](TDataSet*) { events.push_back("after"); };
  t->Edit();
  t->FieldByName("ds_code_Snipplet")->SetAsString("");
  EXPECT_THROW(t->Post(), EAbort);
  // The user's edit survives the veto, so the value can be corrected and posted again. That gives
  // "before" twice but "after" once.
  EXPECT_EQ(t->State(), dsEdit);
  t->FieldByName("ds_code_Snipplet")->SetAsString("ok");
  t->Post();
  EXPECT_THAT(events, ElementsAre("before", "before", "after"));
}

TEST_F(DataSetTest, AReadOnlyTableCannotBeEdited) {
  TClientDataSet* t = NewTable("cds_Snip_Groups", "g.xml");
  WriteFile("g.xml", Snippets());
  // Set while the table is still closed, so the restriction holds from the moment of opening.
  t->SetReadOnly(true);
  t->Open();
  const std::string readOnly = "cds_Snip_Groups: Cannot modify a read-only dataset";
  EXPECT_EQ(ErrorOf([&] { t->Edit(); }), readOnly);
  EXPECT_EQ(ErrorOf([&] { t->Insert(); }), readOnly);
  EXPECT_EQ(ErrorOf([&] { t->Append(); }), readOnly);
  EXPECT_EQ(ErrorOf([&] { t->Delete(); }), readOnly);
  // Each refused call must raise before it touches the state; otherwise the table would be left in
  // an edit that can never be posted.
  EXPECT_EQ(t->State(), dsBrowse);
  EXPECT_FALSE(t->CanModify());
  // A field cannot be modified if its table cannot, which lets a control ask the field alone.
  EXPECT_FALSE(t->Fields()[0]->CanModify());
}

TEST_F(DataSetTest, BookmarksReturnToTheirRecord) {
  TClientDataSet* t = OpenTable("s.xml", Snippets());
  t->SetRecNo(4);
  // The bookmark follows the record, not the position: "Open Form" is marked at 4, and after an
  // insert in front of it the same mark leads to 5.
  TBookmark mark = t->GetBookmark();
  t->First();
  t->Insert();
  t->FieldByName("ds_code_Snipplet")->SetAsString("new first");
  t->Post();
  int scrolls = 0;
  t->AfterScroll = [&](TDataSet*) { ++scrolls; };
  t->GotoBookmark(mark);
  EXPECT_EQ(t->FieldByName("ds_code_Snipplet")->AsString(), "Open Form");
  EXPECT_EQ(t->RecNo(), 5);
  EXPECT_EQ(scrolls, 1);
  EXPECT_TRUE(t->BookmarkValid(mark));
  t->Delete();
  // Deleting the record ends its bookmark. BookmarkValid answers with false, while GotoBookmark
  // raises, so code holding an old mark should ask first.
  EXPECT_FALSE(t->BookmarkValid(mark));
  EXPECT_EQ(ErrorOf([&] { t->GotoBookmark(mark); }), "cds_1: Record not found");
}

// ---- Closing and writing back ---------------------------------------------------------------

TEST_F(DataSetTest, ClosingWritesPostedChangesAndDropsAnOpenEdit) {
  TClientDataSet* t = OpenTable("s.xml", Snippets());
  t->Edit();
  t->FieldByName("ds_code_Snipplet")->SetAsString("posted");
  t->Post();
  // The second edit is left open on the last record on purpose: Close must drop it and not post
  // it, unlike a move, which would.
  t->Last();
  t->Edit();
  t->FieldByName("ds_code_Snipplet")->SetAsString("still editing");
  EXPECT_EQ(ReadFile("s.xml"), Snippets()) << "a posted change reaches the file only at close";
  t->Close();
  EXPECT_THAT(ReadFile("s.xml"), HasSubstr("ds_code_Snipplet=\"posted\""));
  EXPECT_THAT(ReadFile("s.xml"), HasSubstr("ds_code_Snipplet=\"Strings\""));
  EXPECT_EQ(ReadFile("s.xml").find("still editing"), std::string::npos);
  // Reopening reads the file again, so this value has gone through a full write and read.
  t->Open();
  EXPECT_EQ(t->FieldByName("ds_code_Snipplet")->AsString(), "posted");
}

TEST_F(DataSetTest, AnUnchangedTableIsNotRewritten) {
  // Written with extra blanks the writer would not produce: a rewrite would show.
  std::string bytes = Snippets();
  // The added blanks work as a marker: any rewrite, even one with equal data, would lose them and
  // change the bytes.
  bytes.insert(bytes.find("<ROWDATA>"), "\n  ");
  TClientDataSet* t = OpenTable("s.xml", bytes);
  // A cancelled edit must not mark the table as changed, or the Close below would write the file.
  t->Edit();
  t->Cancel();
  t->Next();
  t->Close();
  EXPECT_EQ(ReadFile("s.xml"), bytes);
}

// Each table loads its own copy at Open and writes all of it at Close; nothing is merged. The
// search table still holds the five original records, so its later write replaces the file that
// contained the library's new one.
TEST_F(DataSetTest, SeveralCopiesOfOneFileAreIndependentAndTheLastClosedWins) {
  WriteFile("s.xml", Snippets());
  TClientDataSet* library = NewTable("cds_Snippets", "s.xml");
  TClientDataSet* search = NewTable("cds_Snippets_Search", "s.xml");
  library->Open();
  search->Open();
  library->Append();
  library->FieldByName("ds_code_Snipplet")->SetAsString("from library");
  library->Post();
  EXPECT_EQ(search->RecordCount(), 5);
  TClientDataSet* later = NewTable("cds_Later", "s.xml");
  later->Open();
  EXPECT_EQ(later->RecordCount(), 5) << "not in the file until the library closes";
  library->Close();
  later->Close();  // unchanged: does not write
  search->Edit();
  search->FieldByName("ds_code_Snipplet")->SetAsString("from search");
  search->Post();
  search->Close();
  std::string file = ReadFile("s.xml");
  EXPECT_THAT(file, HasSubstr("from search"));
  EXPECT_EQ(file.find("from library"), std::string::npos);
}

TEST_F(DataSetTest, AFailedWriteRaisesAndLeavesTheTableOpen) {
  TClientDataSet* t = OpenTable("s.xml", Snippets());
  // The deletion marks the table as changed. Without it Close would have nothing to write and
  // could not fail.
  t->Delete();
  // Something that cannot be replaced now stands where the file was.
  std::filesystem::remove(Path("s.xml"));
  // The folder inside makes the directory non-empty, so it cannot simply be replaced by a file.
  std::filesystem::create_directories(Path("s.xml/inside"));
  EXPECT_THAT(ErrorOf([&] { t->Close(); }), HasSubstr("s.xml"));
  // The records exist only in memory at this point, so a failed Close keeps the table open with
  // its 4 records. Once the obstacle is gone, calling Close again writes them.
  EXPECT_TRUE(t->Active());
  EXPECT_EQ(t->RecordCount(), 4);
  std::filesystem::remove_all(Path("s.xml"));
  t->Close();
  EXPECT_FALSE(t->Active());
  EXPECT_EQ(ReadFile("s.xml").find("Form create"), std::string::npos);
  EXPECT_THAT(ReadFile("s.xml"), HasSubstr("Form show"));
  for (const auto& entry : std::filesystem::directory_iterator(fDir))
    EXPECT_EQ(entry.path().filename(), "s.xml") << "no temporary file is left behind";
}

// The drive letter is looked up in the environment: with ZORV_DRIVE_Q set to the test folder,
// Q:\link.xml means link.xml in that folder, which in turn links to s.xml.
TEST_F(DataSetTest, AWindowsPathAndALinkReachTheFileTheyName) {
  WriteFile("s.xml", Snippets());
  std::filesystem::create_symlink(Path("s.xml"), Path("link.xml"));
  ::setenv("ZORV_DRIVE_Q", fDir.c_str(), 1);
  // Built directly and not with NewTable, because the file name has to be given in Windows form.
  auto* t = new TClientDataSet(fOwner);
  t->SetFileName("Q:\\link.xml");
  t->Open();
  EXPECT_EQ(t->RecordCount(), 5);
  t->Delete();
  t->Close();
  ::unsetenv("ZORV_DRIVE_Q");
  // Replacing the file under the link's own name would turn the link into a plain file and leave
  // s.xml with the old records.
  EXPECT_TRUE(std::filesystem::is_symlink(Path("link.xml"))) << "the link is kept, its target replaced";
  EXPECT_EQ(ReadFile("s.xml").find("Form create"), std::string::npos);
  EXPECT_THAT(ReadFile("s.xml"), HasSubstr("Form show"));
}

TEST_F(DataSetTest, DestroyingTheOwnerWritesTheTableBack) {
  TClientDataSet* t = OpenTable("s.xml", Snippets());
  t->Delete();
  // The table belongs to fOwner and dies with it without an explicit Close, so destruction itself
  // has to write the deletion. A fresh owner is put in place so that the member does not point to
  // a deleted object.
  delete fOwner;
  fOwner = new TComponent(nullptr);
  EXPECT_EQ(ReadFile("s.xml").find("Form create"), std::string::npos);
  EXPECT_THAT(ReadFile("s.xml"), HasSubstr("Form show"));
}

TEST_F(DataSetTest, AChangeThatCannotBeWrittenWhenTheOwnerGoesIsReportedNamingTheFile) {
  // Static because the handler is a plain function pointer and its lambda can therefore capture
  // nothing. It keeps its contents between runs of the test, hence the clear.
  static std::vector<std::string> reported;
  reported.clear();
  auto* previous = ApplicationHandleException;
  // Replaces a process-wide handler, so the previous one is kept and restored at the end for the
  // tests that follow.
  ApplicationHandleException = [](TObject*) {
    try {
      // Rethrows the exception being handled in order to learn its type and message. This works
      // only because the handler is called while that exception is still active.
      throw;
    } catch (const Exception& e) {
      reported.push_back(e.Message());
    }
  };
  TClientDataSet* t = OpenTable("s.xml", Snippets());
  t->Delete();
  const std::string before = ReadFile("s.xml");
  std::filesystem::permissions(Path("s.xml"), std::filesystem::perms::owner_read);  // read-only now
  // Nobody calls Close here, so no caller could catch the failure. It reaches the application
  // handler instead, exactly once and with the file's name.
  delete fOwner;
  fOwner = new TComponent(nullptr);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_THAT(reported[0], HasSubstr("s.xml"));
  EXPECT_EQ(ReadFile("s.xml"), before) << "the old file is intact";

  // A failure a Close already raised to its caller is not shown a second time.
  reported.clear();
  ApplicationHandleException = [](TObject*) { reported.push_back("again"); };
  // Uses another file, since s.xml is write-protected by now.
  t = OpenTable("r.xml", Snippets());
  t->Delete();
  std::filesystem::permissions(Path("r.xml"), std::filesystem::perms::owner_read);
  EXPECT_THAT(ErrorOf([&] { t->Close(); }), HasSubstr("r.xml"));
  // The table is still open and changed after the failed Close, so destroying it meets the same
  // obstacle. The handler must stay silent, as the caller already knows.
  delete fOwner;
  fOwner = new TComponent(nullptr);
  ApplicationHandleException = previous;
  EXPECT_TRUE(reported.empty());
}

// The column's width rules over the field's Size: 25 characters are read as 20, and 50 typed ones
// are posted as 20, although the field would allow 60. The column in the file keeps WIDTH 20.
TEST_F(DataSetTest, AFieldWiderThanItsColumnStoresWhatTheFileCanHold) {
  WriteFile("w.xml", MakePacket("<FIELD attrname=\"nm\" fieldtype=\"string\" WIDTH=\"20\"/>",
                                "<ROW nm=\"" + std::string(25, 'o') + "\"/>"));
  TClientDataSet* t = NewTable("cds_Wide", "w.xml");
  auto* name = new TStringField(fOwner);
  name->SetFieldName("nm");
  name->SetSize(60);
  name->SetDataSet(t);
  t->Open();
  EXPECT_EQ(name->AsString(), std::string(20, 'o')) << "a longer value in the file is cut at reading";
  t->Edit();
  name->SetAsString(std::string(50, 'x'));
  t->Post();
  EXPECT_EQ(name->AsString(), std::string(20, 'x'));
  t->Close();
  EXPECT_THAT(ReadFile("w.xml"), HasSubstr("WIDTH=\"20\"/></FIELDS>"));
  EXPECT_THAT(ReadFile("w.xml"), HasSubstr("nm=\"" + std::string(20, 'x') + "\"/>"));
}

// The column list comes from the field objects, so they must be attached before CreateDataSet; a
// string field's Size becomes the column's WIDTH. The table is open afterwards, as Append follows
// at once.
TEST_F(DataSetTest, CreateDataSetMakesANewUtf8FileOfTheDeclaredFields) {
  TClientDataSet* t = NewTable("cds_New", "new.xml");
  auto* id = new TIntegerField(fOwner);
  id->SetFieldName("id");
  id->SetDataSet(t);
  auto* name = new TStringField(fOwner);
  name->SetFieldName("nome");
  name->SetSize(10);
  name->SetDataSet(t);
  t->CreateDataSet();
  t->Append();
  id->SetAsInteger(1);
  name->SetAsString("ação");
  t->Post();
  t->Close();
  EXPECT_THAT(ReadFile("new.xml"), HasSubstr("encoding=\"UTF-8\""));
  EXPECT_THAT(ReadFile("new.xml"), HasSubstr("<FIELD attrname=\"nome\" fieldtype=\"string\" WIDTH=\"10\"/>"));
  EXPECT_THAT(ReadFile("new.xml"), HasSubstr("<ROW id=\"1\" nome=\"ação\"/>"));
}

// ---- Persistent and calculated fields -----------------------------------------------------------

TEST_F(DataSetTest, CalculatedFieldsAreComputedForEveryRecordRead) {
  WriteFile("m.xml", MakePacket(kResourceFields,
                                "<ROW NM_FORM=\"F_ZORV_Config\" NM_COMPONENTE=\"bbtn_Ok.Caption\" TX_REFERENTE=\"OK\"/>"
                                "<ROW NM_FORM=\"\" NM_COMPONENTE=\"FMenuZORV.Caption\" TX_REFERENTE=\"&amp;ZORV\"/>"));
  TClientDataSet* t = NewTable("cds_Resources", "m.xml");
  for (const char* name : {"NM_FORM", "NM_COMPONENTE", "TX_REFERENTE"}) {
    auto* f = new TStringField(fOwner);
    f->SetName(std::string("cds_Resources") + name);
    f->SetFieldName(name);
    // Only TX_REFERENTE starts with T, so it gets 400 and the other two 60, matching the column
    // widths.
    f->SetSize(name[0] == 'T' ? 400 : 60);
    f->SetDataSet(t);
  }
  auto* comp = new TStringField(fOwner);
  comp->SetName("cds_ResourcesDS_COMP");
  comp->SetFieldName("DS_COMP");
  comp->SetSize(300);
  // Marks the field as having no column in the file. As a data field it would make Open fail with
  // "not found", since the packet has no DS_COMP.
  comp->SetFieldKind(fkCalculated);
  comp->SetDataSet(t);
  int calls = 0;
  // Inside this handler the calculated field may be assigned while the table is only browsing,
  // which elsewhere raises. It runs once for each of the two rows at Open.
  t->OnCalcFields = [&](TDataSet* d) {
    ++calls;
    d->FieldByName("DS_COMP")->SetAsString(d->FieldByName("NM_FORM")->AsString() + "." +
                                           d->FieldByName("NM_COMPONENTE")->AsString());
  };
  t->Open();
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(t->DefaultFields());
  EXPECT_THAT(Column(t, "DS_COMP"), ElementsAre("F_ZORV_Config.bbtn_Ok.Caption", ".FMenuZORV.Caption"));
  // The comma runs Edit first, which succeeds; the error comes from the assignment alone. The
  // table therefore stays in edit state, and the next line depends on that.
  EXPECT_EQ(ErrorOf([&] { t->Edit(), comp->SetAsString("x"); }), "cds_Resources: Field 'DS_COMP' cannot be modified");
  t->FieldByName("NM_FORM")->SetAsString("F_ZORV_Sel_Foco");
  EXPECT_EQ(comp->AsString(), "F_ZORV_Sel_Foco.bbtn_Ok.Caption") << "recalculated as the record changes";
  t->Post();
  // The filter sees calculated values as well: only the renamed first record matches, recognised
  // by its text "OK".
  ExpectFilterRows(t, "DS_COMP = 'F_ZORV_Sel_Foco.bbtn_Ok.Caption'", {"OK"}, "TX_REFERENTE");
  t->Close();
  EXPECT_EQ(ReadFile("m.xml").find("DS_COMP"), std::string::npos) << "calculated fields are not stored";
}

TEST_F(DataSetTest, FieldByNameIgnoresCaseAndNamesAMissingField) {
  TClientDataSet* t = OpenTable("s.xml", Snippets());
  EXPECT_EQ(t->FieldByName("DS_CODE_snipplet"), t->Fields()[1]);
  // FindField is for optional fields and returns null, while FieldByName raises, so its result
  // needs no null check.
  EXPECT_EQ(t->FindField("nope"), nullptr);
  EXPECT_EQ(ErrorOf([&] { t->FieldByName("nope"); }), "cds_1: Field 'nope' not found");
}

// ---- Filters --------------------------------------------------------------------------

TEST_F(DataSetTest, FiltersTheSystemBuildsShowTheRightRecords) {
  TClientDataSet* t = OpenTable("s.xml", Snippets());
  ExpectFilterRows(t, "", {"Form create", "Form show", "close form", "Open Form", "Strings"});
  // Blanks in front of the expression or doubled within it do no harm. Group 2 holds rows 2 to 4.
  ExpectFilterRows(t, " id_tipo_cs = 2", {"Form show", "close form", "Open Form"});
  // Field names ignore case in a filter, but compared text does not: "close form" fails '%Form%',
  // although the lower-case column name is found.
  ExpectFilterRows(t, " ds_code_snipplet LIKE '%Form%'", {"Form create", "Form show", "Open Form"});
  ExpectFilterRows(t, " ds_code_snipplet LIKE '%Form%' AND  id_tipo_cs = 2", {"Form show", "Open Form"});
  ExpectFilterRows(t, "ds_code_Snipplet = 'Strings'", {"Strings"});
  // A condition without any field is valid and hides everything, a way to show an empty table
  // without closing it.
  ExpectFilterRows(t, "0 = 1", {});
  EXPECT_TRUE(t->Eof());
  t->SetFiltered(false);
  EXPECT_EQ(t->RecordCount(), 5);
}

TEST_F(DataSetTest, ARejectedFilterKeepsThePreviousFilterAndView) {
  TClientDataSet* t = OpenTable("s.xml", Snippets());
  ExpectFilterRows(t, "id_tipo_cs = 2", {"Form show", "close form", "Open Form"});
  // Moves off the first record so that an unwanted rebuild of the view would show as a lost
  // position.
  t->Next();
  // The new text is checked before anything is replaced, so the old filter, its 3 records and the
  // cursor on the second all remain.
  EXPECT_EQ(ErrorOf([&] { t->SetFilter("id_tipo_cs = "); }), "Expression expected but end of expression found");
  EXPECT_EQ(t->Filter(), "id_tipo_cs = 2");
  EXPECT_EQ(t->RecordCount(), 3);
  EXPECT_EQ(t->RecNo(), 2);
  t->SetFiltered(false);
  t->SetFilter("nope = 1");  // not checked while filtering is off
  // The stored text is checked only now. As it fails, Filtered stays off and the full view of 5
  // records is kept.
  EXPECT_EQ(ErrorOf([&] { t->SetFiltered(true); }), "Field 'nope' not found");
  EXPECT_FALSE(t->Filtered());
  EXPECT_EQ(t->RecordCount(), 5);
}

TEST_F(DataSetTest, ChangingTheFilterMovesToTheFirstRecordShown) {
  TClientDataSet* t = OpenTable("s.xml", Snippets());
  // Filtering with an empty filter lets every record through, so Last goes to record 5 and the new
  // filter has to move the cursor.
  t->SetFiltered(true);
  t->Last();
  std::vector<std::string> scrolled;
  t->AfterScroll = [&](TDataSet* d) { scrolled.push_back(d->FieldByName("ds_code_Snipplet")->AsString()); };
  t->SetFilter("id_tipo_cs = 2");
  EXPECT_THAT(scrolled, ElementsAre("Form show"));
  // A posted record that no longer passes leaves the view.
  t->Edit();
  // Group 9 fails the filter, so the post takes the record out of the view: 3 - 1 = 2 remain, and
  // the cursor lands on the one that followed.
  t->FieldByName("id_tipo_cs")->SetAsInteger(9);
  t->Post();
  EXPECT_EQ(t->RecordCount(), 2);
  EXPECT_EQ(t->FieldByName("ds_code_Snipplet")->AsString(), "close form");
}

TEST_F(DataSetTest, AFilterOnAClosedTableAppliesAtOpen) {
  WriteFile("s.xml", Snippets());
  TClientDataSet* t = NewTable("cds_Snippets", "s.xml");
  // Neither setting needs data while the table is closed; they take effect at Open, which then
  // shows none of the five records.
  t->SetFilter("0 = 1");
  t->SetFiltered(true);
  t->Open();
  EXPECT_EQ(t->RecordCount(), 0);
  // With the table open and filtering on, a new text applies at once: only "Strings" is in group
  // 3.
  t->SetFilter(" id_tipo_cs = 3");
  EXPECT_EQ(t->RecordCount(), 1);
  t->SetFilterOptions(1);  // case-insensitive
  ExpectFilterRows(t, "ds_code_Snipplet LIKE '%FORM%'", {"Form create", "Form show", "close form", "Open Form"});
}

// ---- Bound controls -----------------------------------------------------------------------

// A link that records what it hears.
class RecordingLink : public TFieldDataLink {
public:
  // Keeps the notifications in order of arrival; the test clears it between phases so that each
  // check sees only its own.
  std::vector<std::string> Heard;

protected:
  void ActiveChanged() override {
    // The inherited step runs first and the note is taken afterwards. The other overrides only
    // record and do not call the base class.
    TFieldDataLink::ActiveChanged();
    Heard.push_back(Active() ? "active" : "inactive");
  }
  void DataSetChanged() override { Heard.push_back("changed"); }
  void DataSetScrolled(int) override { Heard.push_back("scrolled"); }
  void EditingChanged() override { Heard.push_back(Editing() ? "editing" : "browsing"); }
};

TEST_F(DataSetTest, DataSourcesTellLinksAndStateChangesExceptWhileDisabled) {
  TClientDataSet* t = NewTable("cds_Snippets", "s.xml");
  WriteFile("s.xml", Snippets());
  auto* source = new TDataSource(fOwner);
  source->SetDataSet(t);
  std::vector<TDataSetState> states;
  source->OnStateChange = [&](TObject*) { states.push_back(source->State()); };
  RecordingLink link;
  link.SetDataSource(source);
  t->Open();
  t->Next();
  // Opening gives a single "active", with no extra "changed" or "scrolled" for the first record;
  // the Next that follows gives the "scrolled".
  EXPECT_THAT(link.Heard, ElementsAre("active", "scrolled"));
  link.Heard.clear();
  t->DisableControls();
  t->Next();
  t->Edit();
  t->FieldByName("id_tipo_cs")->SetAsInteger(4);
  t->Post();
  EXPECT_TRUE(link.Heard.empty()) << "frozen controls do not follow";
  // The move, the edit and the post made while frozen are not replayed one by one; a single
  // "changed" tells the link to read everything again.
  t->EnableControls();
  EXPECT_THAT(link.Heard, ElementsAre("changed"));
  EXPECT_THAT(states, ElementsAre(dsBrowse, dsEdit, dsBrowse)) << "state changes fire while frozen too";
  link.Heard.clear();
  t->Close();
  EXPECT_THAT(link.Heard, ElementsAre("inactive"));
  EXPECT_EQ(states.back(), dsInactive);
  // The link is a local object, while the source lives on with fOwner, so the two are parted
  // before the link goes out of scope.
  link.SetDataSource(nullptr);
}

TEST_F(DataSetTest, AFieldLinkPutsTheTableInEditModeAndWritesOnPost) {
  TClientDataSet* t = OpenTable("s.xml", Snippets());
  auto* source = new TDataSource(fOwner);
  source->SetDataSet(t);
  TFieldDataLink link;
  std::string shown, typed;
  link.OnDataChange = [&] { shown = link.Field() ? link.Field()->Text() : ""; };
  // Called when the table needs the pending text; until then the typed value lives only in the
  // control's side of the link.
  link.OnUpdateData = [&] { link.Field()->SetAsString(typed); };
  link.SetFieldName("ds_code_snipplet");
  // The field name is set first, so attaching the source can find the field and report the first
  // record's text right away.
  link.SetDataSource(source);
  EXPECT_EQ(shown, "Form create");
  // The user types.
  ASSERT_TRUE(link.Edit());
  typed = "typed";
  // Marks the link as holding text not yet written. Without it the post would have no reason to
  // ask for the value through OnUpdateData.
  link.Modified();
  EXPECT_EQ(t->State(), dsEdit);
  EXPECT_EQ(t->FieldByName("ds_code_Snipplet")->AsString(), "Form create") << "the field changes at post";
  // Next triggers the whole chain: OnUpdateData copies the typed text into the field, the record
  // is posted, the cursor moves, and OnDataChange shows the new record.
  t->Next();  // the move posts the typed text
  EXPECT_EQ(shown, "Form show");
  t->First();
  EXPECT_EQ(shown, "typed");
  source->SetAutoEdit(false);
  // With AutoEdit off a control cannot start an edit by itself; Edit answers false, and the caller
  // must not accept typing.
  EXPECT_FALSE(link.Edit());
  link.SetDataSource(nullptr);
}

// The source is owned by fOwner and outlives the table, so it must drop its pointer and report
// dsInactive instead of reaching into a destroyed object.
TEST_F(DataSetTest, DestroyingADataSetDetachesItsSourcesAndFields) {
  TClientDataSet* t = OpenTable("s.xml", Snippets());
  auto* source = new TDataSource(fOwner);
  source->SetDataSet(t);
  // Never given a dataset, so deleting the table must not take it along, even though both have the
  // same owner.
  auto* field = new TIntegerField(fOwner);
  field->SetName("persistent");
  delete t;
  EXPECT_EQ(source->DataSet(), nullptr);
  EXPECT_EQ(source->State(), dsInactive);
  EXPECT_EQ(fOwner->FindComponent("persistent"), field) << "a field of no dataset stays";
}

}  // namespace
