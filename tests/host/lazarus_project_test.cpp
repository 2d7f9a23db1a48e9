// A Lazarus project (tests/fixtures/lazarus: a .lpi, its .lpr, a unit with its .lfm form
// holding a live connection, transaction and query, data-aware controls and anchor
// references) through the batch commands as a Delphi project goes through them.
#include "host_fixture.h"

#include <filesystem>
#include <vector>

#include "host/commands/form_batch.h"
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
