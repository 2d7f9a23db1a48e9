// The naming standard's proposal pass (U_ZORV_Regras_Nom) over small inline forms
// opened in the designer: the five rules in their order, the prefix composition, the
// naming table's lookup, and the order the summary lists the proposals in.
#include "host_fixture.h"

#include <map>

#include "db/client_dataset.h"
#include "host/ide/designed_form.h"
#include "package/naming/U_ZORV_Regras_Nom.h"
#include "vcl/valedit.h"
#include "tests/support/packet_text.h"

using namespace zorv;
using namespace zorv_test;

namespace {

// The table of the worked examples.
const char* kTable = "TButton=btn;TEdit=edt;TLabel=lbl;TDBEdit=dbe";

// One row of the table test. A component that Expected leaves out must get no proposal, so a case
// also fixes which names the rules leave alone.
struct RulesCase {
  const char* Name;
  const char* Table;    // "Class=prefix;..." in stored order
  bool FocusLabels;     // ckb_focus_lbl
  bool DataFields;      // chk_Ori_Data
  const char* Objects;  // the form's components, in form-file text
  const char* Expected; // "Current>Proposed,..." for every component proposed
};

// Lets GoogleTest print a failing parameter by its name rather than as raw bytes.
std::ostream& operator<<(std::ostream& os, const RulesCase& c) { return os << c.Name; }

// Turns "TButton=btn;TEdit=edt" into a dataset packet with one ROW per pair, in the same order.
// Each row needs its '=': without one, eq + 1 wraps to 0 and the whole row lands in both
// attributes. Blanks and empty prefixes pass through unchanged, and nothing is escaped, so rows
// must hold no XML special characters.
std::string Packet(const std::string& rows) {
  std::string xml;
  size_t start = 0;
  while (start < rows.size()) {
    size_t end = rows.find(';', start);
    // The last row has no ';' after it; ending it at the text's size also ends the loop, as start
    // then passes the end.
    if (end == std::string::npos) end = rows.size();
    std::string row = rows.substr(start, end - start);
    size_t eq = row.find('=');
    xml += "<ROW NM_CLASSE=\"" + row.substr(0, eq) + "\" TX_NOMECLATURA=\"" + row.substr(eq + 1) + "\"/>";
    start = end + 1;
  }
  return zdb_test::MakePacket("<FIELD attrname=\"NM_CLASSE\" fieldtype=\"string\" WIDTH=\"60\"/>"
                              "<FIELD attrname=\"TX_NOMECLATURA\" fieldtype=\"string\" WIDTH=\"10\"/>",
                              xml);
}

struct NamingRulesTest : ::testing::Test {
  NamingRulesTest() {
    std::string templ = (fs::temp_directory_path() / "zorv-naming-XXXXXX").string();
    // mkdtemp overwrites the XXXXXX in place, so it needs the string's own writable buffer.
    Dir = mkdtemp(templ.data());
  }
  ~NamingRulesTest() override {
    std::error_code ec;
    // The error_code overload reports a failed removal through ec instead of throwing out of a
    // destructor.
    fs::remove_all(Dir, ec);
  }

  // The naming table, loaded as the dialog's table is.
  void LoadTable(const std::string& rows) {
    Spit(Dir / "ZORVIDEx_Nom.xml", Packet(rows));
    TComponent owner(nullptr);
    // The dataset belongs to the local owner and goes with it on return, so later calls to Propose
    // work from Index alone.
    auto* table = new TClientDataSet(&owner);
    table->SetFileName((Dir / "ZORVIDEx_Nom.xml").string());
    table->SetActive(true);
    Index.Load(table);
  }
  // A form file of the objects given, opened in the designer.
  TComponent* OpenForm(const std::string& objects) {
    // Shared by all fixtures of the process, so each opened form gets a file name of its own:
    // UForm1.dfm, UForm2.dfm and so on.
    static int serial = 0;
    const fs::path file = Dir / ("UForm" + std::to_string(++serial) + ".dfm");
    Spit(file, "object Form1: TForm1\n" + objects + "end\n");
    return Session.Ide().Open(file.string()).Form()->Form()->Root();
  }
  std::map<std::string, std::string> Propose(TComponent* root, bool focus, bool data) {
    TNamingOptions options;
    options.FocusLabels = focus;
    options.DataFields = data;
    std::map<std::string, std::string> proposals;
    // The map drops the order of the proposals, and of two for one current name the later would
    // win. The summary test compares the order on the vector itself.
    for (const auto& [current, proposed] : FN_Propostas(root, Index, options)) proposals[current] = proposed;
    return proposals;
  }

  fs::path Dir;
  TIdeSession Session;
  TNamingIndex Index;
};

// Empty text gives an empty map, which is how a case says that nothing is proposed. Blanks are
// kept, so "Button1>btn Button1" expects the blank inside the name.
std::map<std::string, std::string> Expected(const std::string& text) {
  std::map<std::string, std::string> expected;
  std::istringstream in(text);
  std::string pair;
  while (std::getline(in, pair, ',')) {
    size_t gt = pair.find('>');
    expected[pair.substr(0, gt)] = pair.substr(gt + 1);
  }
  return expected;
}

// The fixture is built anew for each case, so no table or form carries over from one to the next.
struct RulesTable : NamingRulesTest, ::testing::WithParamInterface<RulesCase> {};

// Components in form-file text.
#define BUTTON(n) "  object " n ": TButton\n  end\n"
#define EDIT(n) "  object " n ": TEdit\n  end\n"
// focus is either FOCUS(...) or "", which leaves the property out of the object.
#define LABEL(n, focus) "  object " n ": TLabel\n" focus "  end\n"
// A component reference, so the name stands unquoted, unlike FIELD's string. It may name an object
// that comes later in the form, as lblEdit2 does with Edit2.
#define FOCUS(f) "    FocusControl = " f "\n"
#define DBEDIT(n, field) "  object " n ": TDBEdit\n" field "  end\n"
#define FIELD(f) "    DataField = '" f "'\n"

// A label takes its prefix plus the current name of the control it focuses, not the proposed one.
// Hence the chain: Edit1 and Label1 become edtEdit1 and lblEdit1, a second run gives lbledtEdit1,
// and a third proposes nothing. The label's name must match exactly (lblEdit1x becomes lblEdit1),
// while a data control need only begin with prefix and field (dbeNOME2 on NOME stays). A trailing
// blank in a prefix is ignored when checking btnSalvar but kept when composing "btn Button1".
const RulesCase kRulesCases[] = {
    {"PrefixRuleAndItsRecasing", kTable, false, true,
     BUTTON("Button1") BUTTON("btnSalvar") BUTTON("btn") BUTTON("BTNGravar") BUTTON("BtnFechar"),
     "Button1>btnButton1,BTNGravar>btnGravar,BtnFechar>btnBtnFechar"},
    {"PrefixStoredInCapitals", "TButton=BTN", false, true, BUTTON("BTNSalvar") BUTTON("btnGravar"),
     "btnGravar>BTNbtnGravar"},
    {"DataFieldRule", kTable, false, true,
     DBEDIT("DBEdit1", FIELD("NOME")) DBEDIT("dbeNOME", FIELD("NOME")) DBEDIT("dbeNOME2", FIELD("NOME"))
         DBEDIT("DBENOMEX", FIELD("NOMEX")) DBEDIT("DBEdit2", ""),
     "DBEdit1>dbeNOME,DBENOMEX>dbeNOMEX,DBEdit2>dbe"},
    // DBEdit1 begins with the prefix in capitals (DBE), which the prefix rule re-cases.
    {"DataFieldRuleOffGoesByThePrefix", kTable, false, false,
     DBEDIT("DBEdit1", FIELD("NOME")) DBEDIT("Campo", FIELD("NOME")),
     "DBEdit1>dbedit1,Campo>dbeCampo"},
    {"AnEditPublishesNoDataField", kTable, false, true, EDIT("Edit1"), "Edit1>edtEdit1"},
    {"NoRowOfItsOwnNoProposal", "TEdit=edt", false, true, DBEDIT("DBEdit1", FIELD("NOME")), ""},
    {"FocusControlRule", kTable, true, true,
     EDIT("Edit1") LABEL("Label1", FOCUS("Edit1")) LABEL("Label2", "") LABEL("lblEdit1x", FOCUS("Edit1"))
         LABEL("lblEdit2", FOCUS("Edit2")) EDIT("Edit2"),
     "Edit1>edtEdit1,Label1>lblEdit1,Label2>lblLabel2,lblEdit1x>lblEdit1,Edit2>edtEdit2"},
    {"FocusChainSecondRun", kTable, true, true, EDIT("edtEdit1") LABEL("lblEdit1", FOCUS("edtEdit1")),
     "lblEdit1>lbledtEdit1"},
    {"FocusChainThirdRun", kTable, true, true, EDIT("edtEdit1") LABEL("lbledtEdit1", FOCUS("edtEdit1")), ""},
    {"LabelWithoutPublishedFocusControl", "TDBText=dbt", true, true,
     "  object DBText1: TDBText\n    DataField = 'NOME'\n  end\n", ""},
    {"LabelWithoutFocusOptionGoesByThePrefix", "TDBText=dbt", false, true,
     "  object DBText1: TDBText\n    DataField = 'NOME'\n  end\n", "DBText1>dbtext1"},
    {"ClassLookupIgnoresLetterCase", "tbutton=btn", false, true, BUTTON("Button1"), "Button1>btnButton1"},
    {"FirstOfTwoRowsGivesThePrefix", "TButton=btn;TButton=cmd", false, true, BUTTON("Button1"),
     "Button1>btnButton1"},
    {"PrefixWithATrailingBlank", "TButton=btn ", false, true, BUTTON("btnSalvar") BUTTON("Button1"),
     "Button1>btn Button1"},
    {"EmptyPrefix", "TButton=;TDBEdit=;TLabel=;TEdit=edt", true, true,
     BUTTON("Button1") DBEDIT("DBEdit1", FIELD("NOME")) DBEDIT("DBEdit2", "") EDIT("Edit1")
         LABEL("Label1", FOCUS("Edit1")),
     "Button1>Button1,DBEdit1>NOME,Edit1>edtEdit1,Label1>Edit1"},
    {"NoClassInTheTable", "TPanel=pnl", false, true, BUTTON("Button1") EDIT("Edit1"), ""},
    {"TheRootNeverGetsOne", "TForm1=frm;TButton=btn", false, true, BUTTON("Button1"), "Button1>btnButton1"},
    // Not checked against other names: two data controls of one field get one name.
    {"NamesAreNotCheckedAgainstEachOther", kTable, false, true,
     DBEDIT("DBEdit1", FIELD("NOME")) DBEDIT("DBEdit2", FIELD("NOME")) BUTTON("Button1") BUTTON("btnButton1"),
     "DBEdit1>dbeNOME,DBEdit2>dbeNOME,Button1>btnButton1"},
};

}  // namespace

TEST_P(RulesTable, ProposesAsTheRulesSay) {
  const RulesCase& c = GetParam();
  LoadTable(c.Table);
  TComponent* root = OpenForm(c.Objects);
  // Whole maps are compared, so an unexpected proposal fails the case just as a missing one does.
  EXPECT_EQ(Propose(root, c.FocusLabels, c.DataFields), Expected(c.Expected));
}

// The case names become part of the test names, so they must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, RulesTable, ::testing::ValuesIn(kRulesCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Calls the composition directly, without a form or table. Only a name that starts with the whole
// prefix in capitals has that part replaced; the mixed-case Btn counts as ordinary text and gets
// the prefix in front. The underscore of pnl_ has no capital form, so PNL_ still matches.
TEST(NamingPrefix, OnlyTheCapitalisedPrefixIsRecased) {
  EXPECT_EQ(FN_Prefixa_Nome("BTNSalvar", "btn"), "btnSalvar");
  EXPECT_EQ(FN_Prefixa_Nome("BtnSalvar", "btn"), "btnBtnSalvar");
  EXPECT_EQ(FN_Prefixa_Nome("Salvar", "btn"), "btnSalvar");
  EXPECT_EQ(FN_Prefixa_Nome("PNL_Topo", "pnl_"), "pnl_Topo");
  EXPECT_EQ(FN_Prefixa_Nome("Button1", ""), "Button1");
}

TEST_F(NamingRulesTest, TheSummaryListsEachProposalOnceAtItsCurrentRow) {
  LoadTable(kTable);
  TComponent* root = OpenForm(BUTTON("Button1") EDIT("Edit1") BUTTON("Button2"));
  // The defaults will do: the form has no label or data control for either option to act on.
  TNamingOptions options;
  // Created without an owner, so the test frees it, after copying the lines out.
  auto* list = New<TValueListEditor>(nullptr);
  PR_Propoe_Nomes(root, Index, options, list);
  std::vector<std::string> lines;
  for (int i = 0; i < list->Strings()->Count(); ++i) lines.push_back(list->Strings()->Strings(i));
  FreeAndNil(list);
  // Each inserted at the list's current row, the first data row, ahead of the earlier ones.
  EXPECT_EQ(lines, (std::vector<std::string>{"Button2=btnButton2", "Edit1=edtEdit1", "Button1=btnButton1"}));
  std::vector<TNamingProposal> expected = {{"Button2", "btnButton2"}, {"Edit1", "edtEdit1"}, {"Button1", "btnButton1"}};
  // FN_Propostas returns the same reversed order as the list shows, so this compares vectors
  // rather than using Propose.
  EXPECT_EQ(FN_Propostas(root, Index, options), expected);
}

// Builds its dataset by hand because Packet declares both naming fields every time. The packet has
// a field X and no rows, so the refusal depends on the fields and not on any data.
TEST_F(NamingRulesTest, ATableWithoutTheNamingFieldsIsRefused) {
  Spit(Dir / "other.xml",
       zdb_test::MakePacket("<FIELD attrname=\"X\" fieldtype=\"string\" WIDTH=\"10\"/>", ""));
  TComponent owner(nullptr);
  auto* table = new TClientDataSet(&owner);
  table->SetFileName((Dir / "other.xml").string());
  // Opening stays outside EXPECT_THROW: the dataset itself is valid, and the exception has to come
  // from Index.Load.
  table->SetActive(true);
  EXPECT_THROW(Index.Load(table), Exception);
}
