// A Lazarus project (tests/fixtures/lazarus: a .lpi, its .lpr, a unit with its .lfm form
// holding a live connection, transaction and query, data-aware controls and anchor
// references) through the batch commands as a Delphi project goes through them; the
// LCL's classes for Lazarus forms only.
#include "host_fixture.h"

#include <filesystem>
#include <sstream>
#include <vector>

#include "host/commands/form_batch.h"
#include "host/ide/class_catalogue.h"
#include "host/ide/designed_form.h"
#include "host/ide/modules.h"
#include "rtl/text.h"
#include "rtl/typinfo.h"
#include "tests/support/zorv_command.h"

using namespace zorv_test;

namespace {

using zorv_test::CommandRun;
using zorv_test::Zorv;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const fs::path kLazarus = fs::path(ZORV_FIXTURES) / "lazarus";
const char* const kFiles[] = {"agenda.lpi", "agenda.lpr", "Contatos.pas", "Contatos.lfm", "rascunho.pas"};
// The package's tables as shipped: their SQLdb and LCL rows are the ones under test.
std::string Shipped(const char* table) { return (fs::path(ZORV_SOURCE_DIR) / "package/data" / table).string(); }

// The text with each of the lines given replaced.
std::string Replaced(std::string text, const std::vector<std::pair<std::string, std::string>>& lines) {
  for (const auto& [from, to] : lines) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  return text;
}

struct LazarusProject : ::testing::Test {
  LazarusProject() {
    zorv::TIdeOptions options;
    options.OnMessage = [this](const std::string& m) { Messages.push_back(m); };
    Session = std::make_unique<zorv::TIdeSession>(options);
  }
  zorv::TIde& Ide() { return Session->Ide(); }
  zorv::TModule& Open(const std::string& name) { return Ide().Open(File(name)); }
  std::string File(const std::string& name) const { return Project.File(name).string(); }
  std::string Original(const std::string& name) const { return Slurp(kLazarus / name); }
  ProjectCopy Project{kLazarus};
  std::vector<std::string> Messages;
  std::unique_ptr<zorv::TIdeSession> Session;
};

}  // namespace

// The .lpi opens its program as the project and its units with their forms (found whatever
// the case the .lpi spells them in); a unit the .lpi lists outside the project does not
// open. Each of the project's files opens the same form.
TEST_F(LazarusProject, EachOfItsFilesOpensTheProjectsFormAndInspectShowsIt) {
  for (const char* opened : {"agenda.lpi", "agenda.lpr", "Contatos.pas", "Contatos.lfm"}) {
    const CommandRun run = Zorv({"inspect", File(opened)});
    EXPECT_EQ(run.Code, 0) << opened << run.Err;
    EXPECT_TRUE(Has(run.Out, zorv::ShownFileName(File("Contatos.lfm")) + " (form)")) << opened << run.Out;
    EXPECT_TRUE(Has(run.Out, "SQLite3Connection1: TSQLite3Connection\n")) << opened;
    EXPECT_TRUE(Has(run.Out, "AnchorSideLeft.Control = Edit1\n")) << opened;
    EXPECT_FALSE(Has(run.Out, "guessed:")) << opened << run.Out;  // every class is catalogued
    EXPECT_FALSE(Has(run.Out, "rascunho")) << opened;
  }
  zorv::TModule& project = Open("agenda.lpi");
  EXPECT_TRUE(project.IsProject());
  EXPECT_EQ(project.GetFileName(), File("agenda.lpr"));
  EXPECT_EQ(&Open("agenda.lpi"), &project);  // opened once
  EXPECT_TRUE(Messages.empty()) << Messages.front();
}

TEST_F(LazarusProject, ASaveWithoutEditsLeavesEveryFileByteIdentical) {
  Open("agenda.lpi");
  EXPECT_TRUE(Ide().SaveAll());
  for (const char* f : kFiles) EXPECT_EQ(Project.Read(f), Original(f)) << f;
}

// The connection, the transaction and the query are closed by the shipped close rules; only
// their lines change.
TEST_F(LazarusProject, CloseDatasetsSwitchesOffTheConnectionTransactionAndQueryAlone) {
  const std::string rules = Shipped("ZORVIDEx_CLDTS.xml");
  const CommandRun check = Zorv({"close-datasets", File("agenda.lpi"), "--rules", rules, "--check"});
  EXPECT_EQ(check.Code, 1) << check.Out << check.Err;
  const CommandRun run = Zorv({"close-datasets", File("agenda.lpi"), "--rules", rules});
  EXPECT_EQ(run.Code, 0) << run.Out << run.Err;
  const std::string form = zorv::ShownFileName(File("Contatos.lfm")) + ": ";
  for (const char* line : {"SQLite3Connection1.Connected: True -> False", "SQLTransaction1.Active: True -> False",
                           "SQLQuery1.Active: True -> False"})
    EXPECT_TRUE(Has(run.Out, form + line + "\n")) << run.Out;
  const std::string saved = Project.Read("Contatos.lfm");
  EXPECT_EQ(saved, Replaced(Original("Contatos.lfm"), {{"    Connected = True\n", ""},
                                                        {"    Active = True\n    Database", "    Database"},
                                                        {"    Active = True\n    Database", "    Database"}}));
  for (const char* f : {"agenda.lpi", "agenda.lpr", "Contatos.pas"}) EXPECT_EQ(Project.Read(f), Original(f)) << f;
  EXPECT_EQ(Zorv({"close-datasets", File("agenda.lpi"), "--rules", rules, "--check"}).Code, 0);
}

// The renames follow every reference to the renamed components: the anchor sides, the
// focus control, the data sources and the SQLdb components' links to each other.
TEST_F(LazarusProject, RenameSavesTheStandardNamesWithEveryReferenceFollowing) {
  const CommandRun run = Zorv({"rename", File("agenda.lpi"), "--naming-table", Shipped("ZORVIDEx_Nom.xml"), "--save"});
  EXPECT_EQ(run.Code, 0) << run.Out << run.Err;
  const std::string form = Project.Read("Contatos.lfm");
  for (const char* line : {"object edt_Edit1: TEdit", "AnchorSideLeft.Control = edt_Edit1\n",
                           "AnchorSideTop.Control = edt_Edit1\n", "FocusControl = edt_Edit1\n",
                           "object con_SQLite3Connection1: TSQLite3Connection", "Transaction = trn_SQLTransaction1\n",
                           "Database = con_SQLite3Connection1\n", "object qry_SQLQuery1: TSQLQuery",
                           "DataSet = qry_SQLQuery1\n", "DataSource = ds_DataSource1\n", "object dbe_nome: TDBEdit"})
    EXPECT_TRUE(Has(form, line)) << line << "\n" << form;
  for (const char* old : {"= Edit1\n", "= SQLTransaction1\n", "= SQLite3Connection1\n", "= SQLQuery1\n"})
    EXPECT_FALSE(Has(form, old)) << old;
  // The properties no catalogue describes are kept as read.
  for (const char* kept : {"LCLVersion = '3.0.0.3'\n", "BorderSpacing.Left = 8\n", "AnchorSideTop.Side = asrBottom\n"})
    EXPECT_TRUE(Has(form, kept)) << kept;
  EXPECT_TRUE(Has(Project.Read("Contatos.pas"), "    edt_Edit1: TEdit;\n"));
  for (const char* f : {"agenda.lpi", "agenda.lpr"}) EXPECT_EQ(Project.Read(f), Original(f)) << f;
}

namespace {

const char* const kSameForm =
    "object Form1: TForm1\n"
    "  object SpinEdit1: TSpinEdit\n    Value = 3\n  end\n"
    "  object SQLite3Connection1: TSQLite3Connection\n    Connected = True\n  end\n"
    "  object SQLQuery1: TSQLQuery\n    Active = True\n    Database = SQLite3Connection1\n  end\n"
    "  object DataSource1: TDataSource\n    DataSet = SQLQuery1\n  end\n"
    "  object DBDateEdit1: TDBDateEdit\n    DataField = 'nascimento'\n    DataSource = DataSource1\n  end\n"
    "end\n";

std::string UnitText(const char* formExtension) {
  return std::string("unit Unit1;\ninterface\nuses Forms;\ntype\n  TForm1 = class(TForm)\n  end;\n"
                     "var\n  Form1: TForm1;\nimplementation\n{$R *") +
         formExtension + "}\nend.\n";
}

std::string ChainOf(zorv::TModule& module, const std::string& name) {
  TComponent* c = module.Form()->Form()->Root()->FindComponent(name);
  if (c == nullptr) return "(none)";
  std::string chain;
  for (const std::string& cls : zorv::ParentChain(c->ClassType())) chain += (chain.empty() ? "" : " < ") + cls;
  return zorv::IsGuessedClass(c->ClassType()) ? "guessed" : chain;
}

}  // namespace

// One form's text, read as a Lazarus form (.lfm) and as a Delphi form (.dfm) in one
// session: the LCL's catalogue gives the Lazarus one the LCL's and SQLdb's classes, the
// Delphi one keeps the host's catalogue (its unknown classes guessed), and the LCL's
// classes are never registered.
TEST(LclCatalogue, ALazarusFormTakesTheLclsClassesAndADelphiFormKeepsTheHostsOnes) {
  TempFolder folder{"zorv-lcl"};
  for (const char* ext : {".lfm", ".dfm"}) {
    const fs::path dir = folder.Path() / (ext + 1);
    fs::create_directories(dir);
    Spit(dir / "Unit1.pas", UnitText(ext));
    Spit(dir / (std::string("Unit1") + ext), kSameForm);
  }
  std::vector<std::string> messages;
  zorv::TIdeOptions options;
  options.OnMessage = [&](const std::string& m) { messages.push_back(m); };
  zorv::TIdeSession session(options);
  // The Delphi form first: the classes guessed for it give way to the LCL's afterwards.
  zorv::TModule& delphi = session.Ide().Open((folder.Path() / "dfm" / "Unit1.pas").string());
  zorv::TModule& lazarus = session.Ide().Open((folder.Path() / "lfm" / "Unit1.lfm").string());
  ASSERT_NE(lazarus.Form(), nullptr);
  ASSERT_NE(delphi.Form(), nullptr);
  struct TCase {
    const char* Component;
    const char* Lazarus;  // the start of its class chain in each
    const char* Delphi;
  };
  for (const TCase& c : std::vector<TCase>{
           {"SpinEdit1", "TSpinEdit < TCustomSpinEdit < TCustomFloatSpinEdit < TCustomEdit < TWinControl", "guessed"},
           {"SQLQuery1", "TSQLQuery < TCustomSQLQuery < TCustomBufDataset < TDBDataset < TDataSet",
            "TSQLQuery < TCustomSQLDataSet < TDataSet"},
           {"SQLite3Connection1", "TSQLite3Connection < TSQLConnection < TDatabase < TCustomConnection", "guessed"},
           {"DBDateEdit1", "TDBDateEdit < TDateEdit < TCustomEditButton", "guessed"}}) {
    EXPECT_EQ(ChainOf(lazarus, c.Component).rfind(c.Lazarus, 0), 0u)
        << c.Component << ": " << ChainOf(lazarus, c.Component);
    EXPECT_EQ(ChainOf(delphi, c.Component).rfind(c.Delphi, 0), 0u) << c.Component << ": " << ChainOf(delphi, c.Component);
  }
  // The Lazarus form's references are the components themselves, so a rename follows them.
  TComponent* root = lazarus.Form()->Form()->Root();
  EXPECT_EQ(GetObjectProp(root->FindComponent("DBDateEdit1"), "DataSource"), root->FindComponent("DataSource1"));
  EXPECT_EQ(GetObjectProp(root->FindComponent("SQLQuery1"), "Database"), root->FindComponent("SQLite3Connection1"));
  for (const char* name : {"TSpinEdit", "TSQLite3Connection", "TDBDateEdit", "TCustomSQLQuery"})
    EXPECT_TRUE(GetClass(name) == nullptr || zorv::IsGuessedClass(GetClass(name))) << name;
  EXPECT_TRUE(messages.empty()) << messages.front();
}

// Every class of the LCL's catalogue can stand in a form: it reaches a component class of
// the library that makes instances (an abstract parent would fail the form's read).
TEST(LclCatalogue, EveryClassMakesComponentsOfItsOwnName) {
  const zorv::TLibraryClasses& lcl = zorv::TClassCatalogue::LclClasses();
  ASSERT_FALSE(lcl.Classes().empty());
  for (TClass cls : lcl.Classes()) {
    ASSERT_TRUE(cls->InheritsFrom(TComponent::StaticClass())) << cls->ClassName();
    ASSERT_TRUE(cls->CanCreate()) << cls->ClassName();
    std::unique_ptr<TObject> made(cls->Create(nullptr));
    EXPECT_EQ(made->ClassName(), cls->ClassName());
  }
}

namespace {

// The commands of a README sample block ("$ zorv ARGS  # comment") with the lines each
// prints there; "..." stands for lines left out.
struct TSampleCommand {
  std::vector<std::string> Args;
  std::vector<std::string> Lines;
};

std::vector<TSampleCommand> SampleCommands(const std::string& readme, const std::string& heading) {
  std::vector<TSampleCommand> commands;
  const size_t at = readme.find("\n" + heading + "\n");
  if (at == std::string::npos) return commands;
  std::istringstream in(readme.substr(at + heading.size() + 2));
  std::string line;
  bool inBlock = false;
  while (std::getline(in, line)) {
    const bool code = line.rfind("    ", 0) == 0;
    if (inBlock && !code && !line.empty()) break;  // the block's end
    if (!code) continue;
    inBlock = true;
    line = line.substr(4);
    if (line.rfind("$ ", 0) == 0) {
      if (line.rfind("$ zorv ", 0) != 0) continue;  // a shell step (cp, cd)
      std::istringstream words(line.substr(7, line.find("  #") == std::string::npos ? std::string::npos
                                                                                   : line.find("  #") - 7));
      commands.push_back({});
      for (std::string w; words >> w;) commands.back().Args.push_back(w);
    } else if (!commands.empty()) {
      commands.back().Lines.push_back(line);
    }
  }
  return commands;
}

// Whether the sample's lines are the output's, in order: adjacent unless "..." parts them.
std::string SampleMismatch(const std::vector<std::string>& sample, const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  size_t next = 0;
  bool gap = false;
  for (const std::string& want : sample) {
    if (Trim(want) == "...") {
      gap = true;
      continue;
    }
    size_t found = next;
    if (gap)
      while (found < lines.size() && lines[found] != want) ++found;
    if (found >= lines.size() || lines[found] != want) return "not printed there: " + want;
    next = found + 1;
    gap = false;
  }
  return gap || next == lines.size() ? "" : "printed after the sample's last line: " + lines[next];
}

}  // namespace

// The README's Lazarus example, run as it says on a copy of examples/lazarus: each command
// prints what the README shows of it.
TEST(LazarusReadme, TheExampleShowsWhatItsCommandsPrint) {
  const std::vector<TSampleCommand> commands =
      SampleCommands(Slurp(fs::path(ZORV_SOURCE_DIR) / "README.md"), "### Lazarus projects");
  ASSERT_GE(commands.size(), 4u);
  ProjectCopy copy{fs::path(ZORV_SOURCE_DIR) / "examples/lazarus"};
  const fs::path before = fs::current_path();
  fs::current_path(copy.Dir);
  for (const TSampleCommand& command : commands) {
    const CommandRun run = Zorv(command.Args);
    std::string shown;
    for (const std::string& a : command.Args) shown += " " + a;
    EXPECT_LE(run.Code, 1) << "zorv" << shown << "\n" << run.Err;
    EXPECT_EQ(SampleMismatch(command.Lines, run.Out), "") << "zorv" << shown << "\n" << run.Out;
  }
  fs::current_path(before);
}

// A unit with a Delphi form beside its Lazarus one, each named by a directive of its own:
// the .lfm opened is the form read, never the .dfm with it (as if an ancestor's form).
TEST_F(LazarusProject, AFormOpenedBesideAnotherOfItsUnitIsReadAlone) {
  const fs::path dir = Project.Dir;
  Spit(dir / "frmteste.pas",
       "unit frmteste;\ninterface\nuses Forms, StdCtrls;\ntype\n  TFrmTeste = class(TForm)\n    Button1: TButton;\n"
       "  end;\nimplementation\n{$ifdef fpc}\n  {$R frmteste.lfm}\n{$else}\n  {$R frmteste.dfm}\n{$endif}\nend.\n");
  Spit(dir / "frmteste.dfm", "object Form1: TForm1\n  object Button1: TButton\n  end\nend\n");
  Spit(dir / "frmteste.lfm", "object FrmTeste: TFrmTeste\n  object Button1: TButton\n    Caption = 'OK'\n  end\nend\n");
  zorv::TModule& m = Open("frmteste.lfm");
  ASSERT_NE(m.Form(), nullptr) << (Messages.empty() ? "" : Messages.back());
  EXPECT_EQ(m.Form()->Form()->Root()->ComponentCount(), 1);
  EXPECT_TRUE(Messages.empty()) << Messages.front();
}

// Values only the LCL has (scroll bars shown when needed, its grid options, its form colour)
// read, and a save without edits keeps them as written.
TEST_F(LazarusProject, TheLclsOwnValuesReadAndSaveAsWritten) {
  const std::string form =
      "object FrmValores: TFrmValores\n  Color = clForm\n"
      "  object Memo1: TMemo\n    ScrollBars = ssAutoBoth\n  end\n"
      "  object DBGrid1: TDBGrid\n    Options = [dgEditing, dgColumnMove, dgAutoSizeColumns, dgDisplayMemoText]\n  end\n"
      "end\n";
  Spit(Project.Dir / "valores.pas",
       "unit valores;\ninterface\nuses Forms, StdCtrls, DBGrids;\ntype\n  TFrmValores = class(TForm)\n"
       "    Memo1: TMemo;\n    DBGrid1: TDBGrid;\n  end;\nimplementation\n{$R *.lfm}\nend.\n");
  Spit(Project.Dir / "valores.lfm", form);
  zorv::TModule& m = Open("valores.lfm");
  ASSERT_NE(m.Form(), nullptr) << (Messages.empty() ? "" : Messages.back());
  ASSERT_TRUE(m.Save(false, true));
  EXPECT_EQ(Project.Read("valores.lfm"), form);
  EXPECT_TRUE(Messages.empty()) << Messages.front();
}
