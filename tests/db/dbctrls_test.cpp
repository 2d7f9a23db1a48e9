// Data-aware controls driven by the scripted user's gestures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/dataset_helpers.h"
#include "vcl/dfm_reader.h"
#include "headless_db/ws_db.h"

using namespace zdb_test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Four records in a fixed order that the tests count on: keys 1, 2, 2, 3, so a filter on key 2
// leaves two of them. The first memo holds a CR LF pair as character references, which gives it
// two lines.
std::string SnippetFile() {
  return MakePacket(kSnippetFields, SnippetRow(1, "Form create", "linha 1&#013;&#010;linha 2") +
                                        SnippetRow(2, "Form show") + SnippetRow(2, "close form") +
                                        SnippetRow(3, "Strings"));
}

// The lookup list for the snippets' id_tipo_cs: its keys 1 to 3 cover every key that SnippetFile
// uses, so each snippet finds a text.
std::string GroupFile() {
  return MakePacket("<FIELD attrname=\"id_tipo_cs\" fieldtype=\"i4\"/>"
                    "<FIELD attrname=\"ds_tipo_cs\" fieldtype=\"string\" WIDTH=\"40\"/>",
                    "<ROW id_tipo_cs=\"1\" ds_tipo_cs=\"Strings\"/><ROW id_tipo_cs=\"2\" ds_tipo_cs=\"DataSets\"/>"
                    "<ROW id_tipo_cs=\"3\" ds_tipo_cs=\"Forms\"/>");
}

// Opens the snippets table and puts a data source in front of it before each test. Controls made
// by Bound attach to that source, so a test can move or edit fSnippets directly and then look at
// the control, or do the reverse.
class DBControlsTest : public TableFileTest {
protected:
  void SetUp() override {
    TableFileTest::SetUp();
    fSnippets = OpenTable("s.xml", SnippetFile());
    fSource = new TDataSource(fOwner);
    fSource->SetDataSet(fSnippets);
  }
  // Creates a control on the shared source. The requires test is settled at compile time: a
  // control type without SetDataField still compiles and just gets the source, and the field
  // argument is then ignored. The control is created with fOwner as its owner, so the tests never
  // delete it.
  template <class C>
  C* Bound(const std::string& field = "") {
    auto* control = new C(fOwner);
    control->SetDataSource(fSource);
    if constexpr (requires { control->SetDataField(field); }) control->SetDataField(field);
    return control;
  }

  // Stands in for the user at message boxes: answers are queued before the gesture that asks, and
  // the texts shown can be read back afterwards.
  THeadlessWidgetSet fWidgets;
  TClientDataSet* fSnippets = nullptr;
  TDataSource* fSource = nullptr;
};

// ---- Edits -------------------------------------------------------------------------

TEST_F(DBControlsTest, AnEditShowsTheCurrentRecordAndTypingEditsTheRecord) {
  // Typing moves the dataset to dsEdit at once, but the typed text stays in the control. It
  // reaches the field when something asks for it: UpdateRecord, Post, or a move to another record.
  auto* edit = Bound<TDBEdit>("ds_code_Snipplet");
  EXPECT_EQ(edit->Text(), "Form create");
  fSnippets->Next();
  EXPECT_EQ(edit->Text(), "Form show");
  gesture::TypeText(edit, "Form shown");
  EXPECT_EQ(fSnippets->State(), dsEdit);
  EXPECT_EQ(fSnippets->FieldByName("ds_code_Snipplet")->AsString(), "Form show") << "until posted";
  fSnippets->UpdateRecord();  // handed over, still being edited
  EXPECT_EQ(fSnippets->FieldByName("ds_code_Snipplet")->AsString(), "Form shown");
  EXPECT_EQ(fSnippets->State(), dsEdit);
  fSnippets->Post();
  EXPECT_EQ(fSnippets->FieldByName("ds_code_Snipplet")->AsString(), "Form shown");
  EXPECT_EQ(edit->Text(), "Form shown");
  // Typed, then moved away: the move posts it.
  gesture::TypeText(edit, "typed");
  // The cursor is still on the second record here, so leaving it must write "typed" there, at
  // index 1 of the column, before the edit shows the first record again.
  fSnippets->First();
  EXPECT_EQ(edit->Text(), "Form create");
  EXPECT_EQ(Column(fSnippets, "ds_code_Snipplet")[1], "typed");
}

TEST_F(DBControlsTest, AReadOnlyTableOrLinkRefusesTyping) {
  fSnippets->SetReadOnly(true);
  auto* edit = Bound<TDBEdit>("ds_code_Snipplet");
  gesture::TypeText(edit, "nope");
  EXPECT_EQ(edit->Text(), "Form create");
  EXPECT_EQ(fSnippets->State(), dsBrowse);
  // Lifted before the control's own flag is set, so the second refusal can come only from the
  // control and not from the table.
  fSnippets->SetReadOnly(false);
  edit->SetDBReadOnly(true);
  gesture::TypeText(edit, "nope");
  EXPECT_EQ(fSnippets->State(), dsBrowse);
}

// While the controls are disabled the cursor really moves to the last record, yet the edit keeps
// the old text. Enabling them must refresh the edit by itself, with no further move.
TEST_F(DBControlsTest, FrozenControlsCatchUpWhenEnabled) {
  auto* edit = Bound<TDBEdit>("ds_code_Snipplet");
  fSnippets->DisableControls();
  fSnippets->Last();
  EXPECT_EQ(edit->Text(), "Form create");
  fSnippets->EnableControls();
  EXPECT_EQ(edit->Text(), "Strings");
}

TEST_F(DBControlsTest, TheRichEditShowsAndEditsPlainTextOverSeveralLines) {
  auto* rich = Bound<TDBRichEdit>("tx_code_snipplet");
  EXPECT_EQ(rich->Lines()->Count(), 2);
  EXPECT_EQ(rich->Lines()->Strings(1), "linha 2");
  gesture::TypeText(rich, "begin\r\n  x := 1;\r\nend;");
  fSnippets->Post();
  EXPECT_EQ(fSnippets->FieldByName("tx_code_snipplet")->AsString(), "begin\r\n  x := 1;\r\nend;");
  // MaxLength holds what is typed to that many characters, the field gets what is shown.
  rich->SetMaxLength(4);
  // The limit counts characters and not bytes: "ação" is 4 characters but 6 bytes in UTF-8. A byte
  // limit of 4 would cut the ã in half; here just the "!" is dropped.
  gesture::TypeText(rich, "ação!");
  EXPECT_EQ(rich->Lines()->Strings(0), "ação");
  fSnippets->Post();
  EXPECT_EQ(fSnippets->FieldByName("tx_code_snipplet")->AsString(), "ação");
}

// ---- Combo boxes ----------------------------------------------------------------------

TEST_F(DBControlsTest, ADropDownListShowsTheFieldAndChoosingEditsIt) {
  // The items stand in the opposite order to the records, so an index of 1 on the first record
  // proves a match by text and not by position. A value missing from the list gives -1 and leaves
  // the field alone.
  auto* combo = Bound<TDBComboBox>("ds_code_Snipplet");
  combo->SetStyle(csDropDownList);
  combo->Items()->Add("Form show");
  combo->Items()->Add("Form create");
  fSnippets->First();
  EXPECT_EQ(combo->ItemIndex(), 1);
  fSnippets->Last();
  EXPECT_EQ(combo->ItemIndex(), -1) << "Strings is not an item";
  // The cursor is on the last record, so it is that record's "Strings" that becomes "Form show".
  gesture::Choose(combo, "Form show");
  EXPECT_EQ(fSnippets->State(), dsEdit);
  EXPECT_EQ(combo->ItemIndex(), 0);
  fSnippets->Post();
  EXPECT_EQ(fSnippets->FieldByName("ds_code_Snipplet")->AsString(), "Form show");
}

// Two datasets take part: the snippet's field holds the key, and the groups table turns the key
// into the text shown. On the second snippet, key 2 finds "DataSets"; choosing "Forms" goes the
// other way and puts key 3 into the snippet, which still has to be posted. KeyValue is compared as
// text even though the field is an integer.
TEST_F(DBControlsTest, ALookupBoundToAFieldShowsTheListTextAndChoosingSetsTheKey) {
  TClientDataSet* groups = OpenTable("g.xml", GroupFile());
  auto* groupSource = new TDataSource(fOwner);
  groupSource->SetDataSet(groups);
  auto* lookup = Bound<TDBLookupComboBox>("id_tipo_cs");
  lookup->SetListSource(groupSource);
  lookup->SetKeyField("id_tipo_cs");
  lookup->SetListField("ds_tipo_cs");
  EXPECT_EQ(lookup->Items()->Count(), 3);
  EXPECT_EQ(lookup->KeyValue(), "1");
  EXPECT_EQ(lookup->DisplayText(), "Strings");
  fSnippets->Next();
  EXPECT_EQ(lookup->DisplayText(), "DataSets");
  gesture::Choose(lookup, "Forms");
  EXPECT_EQ(fSnippets->State(), dsEdit);
  EXPECT_EQ(lookup->KeyValue(), "3");
  fSnippets->Post();
  EXPECT_EQ(fSnippets->FieldByName("id_tipo_cs")->AsInteger(), 3);
  EXPECT_EQ(groups->RecNo(), 1) << "a bound lookup does not move its list";
}

// With no data source of its own, the lookup has no field to store the chosen key in. The choice
// instead moves the cursor of the list's dataset, which is how a form can use such a lookup to
// select a record.
TEST_F(DBControlsTest, AnUnboundLookupMovesItsListToTheChosenRecord) {
  TClientDataSet* groups = OpenTable("g.xml", GroupFile());
  auto* groupSource = new TDataSource(fOwner);
  groupSource->SetDataSet(groups);
  std::vector<std::string> scrolled;
  // Set before the lookup exists, so a scroll fired while the list is being filled would be
  // recorded too. Filling has to walk the records without raising the event.
  groups->AfterScroll = [&](TDataSet* d) { scrolled.push_back(d->FieldByName("ds_tipo_cs")->AsString()); };
  auto* lookup = new TDBLookupComboBox(fOwner);
  lookup->SetListSource(groupSource);
  lookup->SetKeyField("id_tipo_cs");
  lookup->SetListField("ds_tipo_cs");
  EXPECT_TRUE(scrolled.empty()) << "filling the list fires nothing";
  EXPECT_EQ(lookup->DisplayText(), "");
  gesture::Choose(lookup, "DataSets");
  EXPECT_EQ(groups->RecNo(), 2);
  EXPECT_THAT(scrolled, ElementsAre("DataSets"));
  EXPECT_EQ(lookup->KeyValue(), "2");
  EXPECT_EQ(lookup->DisplayText(), "DataSets");
}

// ---- Grid -------------------------------------------------------------------------------

TEST_F(DBControlsTest, AGridShowsTheRecordsShownAndPickingARowMovesTheCursor) {
  // Rows are counted in two ways here. PickRow takes a position from 1, like RecNo, while CellText
  // and CurrentRecord count from 0: picking row 3 gives RecNo 3 and CurrentRecord 2, and
  // CellText(1, 2) reads the same record. Columns count from 0 throughout.
  auto* grid = Bound<TDBGrid>();
  ASSERT_EQ(grid->DataColCount(), 3);
  EXPECT_EQ(grid->ColumnTitle(1), "ds_code_Snipplet");
  EXPECT_EQ(grid->DataRowCount(), 4);
  EXPECT_EQ(grid->CellText(1, 2), "close form");
  int scrolls = 0;
  fSnippets->AfterScroll = [&](TDataSet*) { ++scrolls; };
  gesture::PickRow(grid, 3);
  EXPECT_EQ(fSnippets->RecNo(), 3);
  EXPECT_EQ(scrolls, 1);
  EXPECT_EQ(grid->CurrentRecord(), 2);
  fSnippets->SetFilter(" id_tipo_cs = 2");
  // The filter keeps the second and third records. The cursor was on the third, "close form",
  // which is now row 1, but CurrentRecord is 0: turning the filter on goes to the first passing
  // record and does not hold the old one. Picking row 3 then raises, as two rows are left.
  fSnippets->SetFiltered(true);
  EXPECT_EQ(grid->DataRowCount(), 2) << "the grid follows the filter";
  EXPECT_EQ(grid->CellText(1, 1), "close form");
  EXPECT_EQ(grid->CurrentRecord(), 0);
  EXPECT_THROW(gesture::PickRow(grid, 3), EHeadlessError);
}

// Once columns are declared they replace the one-per-field default. Indexes run over the visible
// columns, so with the middle one hidden, the third declared column is index 1. A column whose
// caption was never set falls back to its field's name, which is a different case from a caption
// set to empty.
TEST_F(DBControlsTest, DeclaredColumnsGiveTheFieldsAndTitles) {
  auto* grid = Bound<TDBGrid>();
  auto* column = static_cast<TColumn*>(grid->Columns()->Add());
  column->SetFieldName("ds_code_Snipplet");
  column->Title()->SetCaption("Descrição");
  auto* hidden = static_cast<TColumn*>(grid->Columns()->Add());
  hidden->SetFieldName("tx_code_snipplet");
  hidden->SetVisible(false);
  auto* group = static_cast<TColumn*>(grid->Columns()->Add());
  group->SetFieldName("id_tipo_cs");
  EXPECT_EQ(grid->DataColCount(), 2);
  EXPECT_EQ(grid->ColumnTitle(0), "Descrição");
  EXPECT_EQ(grid->ColumnTitle(1), "id_tipo_cs");
  EXPECT_EQ(grid->CellText(1, 3), "3");
  // A title given an empty caption shows none, not the field's label.
  group->Title()->SetCaption("");
  EXPECT_EQ(grid->ColumnTitle(1), "");
}

TEST_F(DBControlsTest, EditingACellNeedsAnEditableGrid) {
  auto* grid = Bound<TDBGrid>();
  // EditCell takes column 1 from 0 and row 2 from 1, so the result is read back as CellText(1, 1).
  // The dataset's cursor has to follow to that row, because the edit goes into the current record.
  gesture::EditCell(grid, 1, 2, "edited");
  EXPECT_EQ(fSnippets->State(), dsEdit);
  EXPECT_EQ(grid->CellText(1, 1), "edited") << "the row being edited shows the edit";
  gesture::PickRow(grid, 1);  // the move posts
  EXPECT_EQ(Column(fSnippets, "ds_code_Snipplet")[1], "edited");
  grid->SetReadOnly(true);
  EXPECT_THROW(gesture::EditCell(grid, 1, 2, "again"), EHeadlessError);
  grid->SetReadOnly(false);
  // The flag is added with OR so the other options stay on. It must also reach the base grid's
  // Options as goRowSelect, since the two option sets are separate.
  grid->SetDBOptions(grid->DBOptions() | dgRowSelect);
  EXPECT_TRUE(grid->RowSelect());
  EXPECT_TRUE(grid->Options() & goRowSelect);
}

// ---- Navigator ------------------------------------------------------------------------------

TEST_F(DBControlsTest, TheNavigatorsButtonsFollowTheState) {
  // Walks one navigator through browsing, editing, inserting, deleting and closing; each step
  // starts from the state the one before left, so the order of the steps matters.
  auto* nav = Bound<TDBNavigator>();
  EXPECT_FALSE(nav->IsEnabled(nbFirst));
  EXPECT_FALSE(nav->IsEnabled(nbPrior));
  EXPECT_TRUE(nav->IsEnabled(nbNext));
  EXPECT_TRUE(nav->IsEnabled(nbEdit));
  EXPECT_FALSE(nav->IsEnabled(nbPost));
  gesture::PressButton(nav, nbLast);
  EXPECT_EQ(fSnippets->RecNo(), 4);
  EXPECT_FALSE(nav->IsEnabled(nbNext));
  gesture::PressButton(nav, nbEdit);
  EXPECT_TRUE(nav->IsEnabled(nbPost));
  EXPECT_TRUE(nav->IsEnabled(nbCancel));
  EXPECT_FALSE(nav->IsEnabled(nbEdit));
  // Leaves the edit state before inserting, so the later count of 5 comes from the insert and its
  // post alone.
  gesture::PressButton(nav, nbCancel);
  gesture::PressButton(nav, nbInsert);
  fSnippets->FieldByName("ds_code_Snipplet")->SetAsString("new");
  gesture::PressButton(nav, nbPost);
  EXPECT_EQ(fSnippets->RecordCount(), 5);
  // Queued before the press because the answer is needed while the button is being handled.
  // mrCancel keeps all 5 records and mrOk brings them to 4; both presses ask, so the text is
  // logged twice.
  fWidgets.QueueAnswer(mrCancel);
  gesture::PressButton(nav, nbDelete);
  EXPECT_EQ(fSnippets->RecordCount(), 5) << "the deletion was not confirmed";
  fWidgets.QueueAnswer(mrOk);
  gesture::PressButton(nav, nbDelete);
  EXPECT_EQ(fSnippets->RecordCount(), 4);
  EXPECT_THAT(fWidgets.MessageTexts(), ElementsAre("Delete record?", "Delete record?"));
  gesture::PressButton(nav, nbRefresh);
  // The visible buttons are a bit set indexed by button number. nbLast has no bit in it, so
  // pressing it raises even though the navigator still knows the button.
  nav->SetVisibleButtons((1u << nbFirst) | (1u << nbNext));
  EXPECT_THROW(gesture::PressButton(nav, nbLast), EHeadlessError);
  fSnippets->SetReadOnly(true);
  EXPECT_FALSE(nav->IsEnabled(nbInsert));
  EXPECT_FALSE(nav->IsEnabled(nbEdit));
  EXPECT_FALSE(nav->IsEnabled(nbDelete));
  fSnippets->Close();
  EXPECT_FALSE(nav->IsEnabled(nbNext));
}

// ---- Form files ---------------------------------------------------------------------------

TEST_F(DBControlsTest, ControlsAreReadFromAFormFile) {
  // Covers the property forms the reader must handle: references to another component by name,
  // sets, a collection of items, a dotted sub-property and a character code. In the caption, #225
  // between the quoted pieces is á, so the parts join to "Formulário" and come back as UTF-8.
  std::string dfm =
      "object F_Test: TComponent\n"
      "  object ds_Test: TDataSource\n"
      "  end\n"
      "  object DBG_Test: TDBGrid\n"
      "    DataSource = ds_Test\n"
      "    Options = [dgTitles, dgIndicator, dgColLines, dgRowLines, dgRowSelect]\n"
      "    ReadOnly = True\n"
      "    Columns = <\n"
      "      item\n"
      "        Expanded = False\n"
      "        FieldName = 'NM_FORM'\n"
      "        Title.Caption = 'Formul'#225'rio'\n"
      "        Width = 120\n"
      "        Visible = True\n"
      "      end>\n"
      "  end\n"
      "  object dbn_Test: TDBNavigator\n"
      "    DataSource = ds_Test\n"
      "    VisibleButtons = [nbFirst, nbPrior, nbNext, nbLast, nbRefresh]\n"
      "  end\n"
      "  object dbe_Test: TDBEdit\n"
      "    DataField = 'NM_FORM'\n"
      "    DataSource = ds_Test\n"
      "  end\n"
      "  object dblc_Test: TDBLookupComboBox\n"
      "    KeyField = 'id'\n"
      "    ListField = 'nm'\n"
      "    ListSource = ds_Test\n"
      "  end\n"
      "end\n";
  // The caller supplies the root, and ReadDfm fills it with the components named in the text,
  // which FindComponent then finds by name.
  TComponent root(nullptr);
  ReadDfm(std::string_view(dfm), &root);
  auto* source = dynamic_cast<TDataSource*>(root.FindComponent("ds_Test"));
  auto* grid = dynamic_cast<TDBGrid*>(root.FindComponent("DBG_Test"));
  ASSERT_NE(grid, nullptr);
  // Compares pointers: the name ds_Test must resolve to the very component that was read, not to
  // another source like it.
  EXPECT_EQ(grid->DataSource(), source);
  EXPECT_TRUE(grid->RowSelect());
  EXPECT_TRUE(grid->ReadOnly());
  ASSERT_EQ(grid->Columns()->Count(), 1);
  EXPECT_EQ(static_cast<TColumn*>(grid->Columns()->Items(0))->Title()->Caption(), "Formulário");
  auto* nav = dynamic_cast<TDBNavigator*>(root.FindComponent("dbn_Test"));
  ASSERT_NE(nav, nullptr);
  EXPECT_TRUE(nav->IsVisible(nbRefresh));
  EXPECT_FALSE(nav->IsVisible(nbInsert));
  auto* edit = dynamic_cast<TDBEdit*>(root.FindComponent("dbe_Test"));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->DataField(), "NM_FORM");
  auto* lookup = dynamic_cast<TDBLookupComboBox*>(root.FindComponent("dblc_Test"));
  ASSERT_NE(lookup, nullptr);
  EXPECT_EQ(lookup->ListSource(), source);
}

}  // namespace
