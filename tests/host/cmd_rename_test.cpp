// zorv rename: the naming standard over whole projects and single forms, from the
// command line: what it prints, what it changes and saves, what the designer refuses,
// the code references, and the exit codes.
#include "host_fixture.h"

#include <filesystem>
#include <vector>

#include "host/commands/form_batch.h"
#include "host/commands/cli.h"
#include "tests/support/zorv_command.h"
#include "tests/support/packet_text.h"

using namespace zorv_test;

namespace {

using zorv_test::CommandRun;
using zorv_test::Zorv;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The lines naming a rename ("FILE: CURRENT -> PROPOSED").
int Renames(const std::string& out) {
  // Counts the arrows, so each printed proposal adds one, refused ones included. Lines of
  // --code-references contain an arrow as well; the callers use this on runs without that option.
  int count = 0;
  for (size_t at = out.find(" -> "); at != std::string::npos; at = out.find(" -> ", at + 1)) ++count;
  return count;
}

// Google Test builds a new fixture for every test, so each one starts from its own copy of the
// project and may save into it freely.
struct RenameCommand : ::testing::Test {
  CommandRun Rename(std::vector<std::string> args) {
    args.insert(args.begin(), "rename");
    return Zorv(args);
  }
  std::string File(const std::string& name) const { return Project.File(name).string(); }
  // A file as the command's lines name it (relative to the working folder below it).
  std::string Shown(const std::string& name) const { return zorv::ShownFileName(File(name)); }
  // The five units and their forms, as pairs. Tests that must leave the project alone compare all
  // ten with their originals.
  const char* kFiles[10] = {"UMain.pas", "UMain.dfm", "UDM.pas", "UDM.dfm", "UBase.pas",
                            "UBase.dfm", "UCadastro.pas", "UCadastro.dfm", "UFrameBusca.pas", "UFrameBusca.dfm"};
  ProjectCopy Project;
};

}  // namespace

TEST_F(RenameCommand, DryRunListsTheProposalsOfEveryFormAndChangesNothing) {
  const CommandRun run = Rename({File("Project1.dpr"), "--dry-run"});
  EXPECT_EQ(run.Code, 0) << run.Err;
  // The form's file name is part of each text searched for, so a proposal printed for another form
  // does not count.
  const std::string main = Shown("UMain.dfm") + ": ";
  EXPECT_TRUE(Has(run.Out, main + "Button1 -> btn_Button1\n")) << run.Out;
  EXPECT_TRUE(Has(run.Out, main + "DBEdit1 -> dbe_NOME\n"));  // named after its data field
  EXPECT_TRUE(Has(run.Out, Shown("UDM.dfm") + ": cdsClientes -> cds_cdsClientes\n"));
  // The frame's inner components are the frame's: proposed on the frame's own form only.
  EXPECT_FALSE(Has(run.Out, main + "edtBusca"));
  EXPECT_TRUE(Has(run.Out, Shown("UFrameBusca.dfm") + ": edtBusca -> edt_edtBusca\n"));
  // The inherited form's ancestor components follow the ancestor's renames.
  EXPECT_FALSE(Has(run.Out, Shown("UCadastro.dfm") + ": btnOk"));
  // The expected number is taken from the printed lines, so the summary must agree with the list
  // above it without the test fixing a total.
  EXPECT_TRUE(Has(run.Out, std::to_string(Renames(run.Out)) + " change(s) in 5 form(s); dry run: nothing written\n")) << run.Out;
  for (const char* f : kFiles) EXPECT_EQ(Project.Read(f), Project.Original(f)) << f;
}

TEST_F(RenameCommand, CheckFailsUntilTheProjectFollowsTheStandard) {
  EXPECT_EQ(Rename({File("Project1.dpr"), "--check"}).Code, 1);
  for (const char* f : kFiles) EXPECT_EQ(Project.Read(f), Project.Original(f)) << f;

  const CommandRun applied = Rename({File("Project1.dpr"), "--save"});
  EXPECT_EQ(applied.Code, 0) << applied.Err;
  EXPECT_TRUE(Has(applied.Out, std::to_string(Renames(applied.Out)) + " change(s) in 5 form(s); 5 module(s) saved\n"))
      << applied.Out;

  // The unit and the form agree: field, handler and references renamed together.
  const std::string dfm = Project.Read("UMain.dfm"), pas = Project.Read("UMain.pas");
  EXPECT_TRUE(Has(dfm, "object btn_Button1: TButton")) << dfm;
  EXPECT_TRUE(Has(dfm, "OnClick = btn_Button1Click"));
  EXPECT_TRUE(Has(dfm, "FocusControl = edt_Edit1"));
  EXPECT_TRUE(Has(pas, "    btn_Button1: TButton;"));
  EXPECT_TRUE(Has(pas, "procedure TFrmMain.btn_Button1Click(Sender: TObject);"));
  EXPECT_TRUE(Has(Project.Read("UCadastro.dfm"), "inherited pnl_pnlTitulo: TPanel"));
  // References from other forms follow the data module's renames.
  EXPECT_TRUE(Has(dfm, "DataSource = DM.ds_dsClientes"));
  EXPECT_TRUE(Has(dfm, "ListSource = DM.ds_dsCidades"));
  EXPECT_FALSE(Has(dfm, "DM.dsClientes"));
  EXPECT_TRUE(Has(Project.Read("UCadastro.dfm"), "DataSource = DM.ds_dsClientes"));
  EXPECT_FALSE(Has(Project.Read("UCadastro.dfm"), "DM.dsClientes"));
  // Without --code-references hand-written code keeps its names.
  EXPECT_TRUE(Has(pas, "  Button1.Enabled := Edit1.Text <> '';"));

  const CommandRun again = Rename({File("Project1.dpr"), "--check"});
  EXPECT_EQ(again.Code, 0) << again.Out << again.Err;
  EXPECT_TRUE(Has(again.Out, "0 change(s) in 0 form(s); --check: nothing to change\n"));
}

// With neither --dry-run nor --save the renames are still worked out and the run succeeds, but the
// files on disk stay as they were.
TEST_F(RenameCommand, WithoutSaveNothingIsWritten) {
  const CommandRun run = Rename({File("Project1.dpr")});
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_TRUE(Has(run.Out, "; nothing saved\n")) << run.Out;
  for (const char* f : kFiles) EXPECT_EQ(Project.Read(f), Project.Original(f)) << f;
}

TEST_F(RenameCommand, SaveWithAModeThatOnlyLooksIsRefused) {
  for (const char* looking : {"--dry-run", "--check"}) {
    const CommandRun run = Rename({File("Project1.dpr"), "--save", looking});
    EXPECT_EQ(run.Code, 2) << looking << run.Out;
    EXPECT_TRUE(Has(run.Err, std::string(looking) + " excludes --save")) << run.Err;
    EXPECT_EQ(run.Out, "");
  }
}

TEST_F(RenameCommand, AFileThatIsNoProjectUnitOrFormIsAnError) {
  Spit(Project.File("notes.txt"), "Button1 and Edit1\n");
  const CommandRun run = Rename({File("notes.txt"), "--check"});
  EXPECT_EQ(run.Code, 2) << run.Out;
  EXPECT_TRUE(Has(run.Err, "notes.txt: not a project, unit or form (.dpr, .pas, .dfm)")) << run.Err;
}

TEST_F(RenameCommand, FormAndOptionsChooseWhatIsProposed) {
  // Each option changes one visible result: --form leaves out the other forms, --focus-labels
  // names Label1 after the control it points to, and --no-data-fields makes DBEdit1 keep its own
  // name where the first test gets dbe_NOME.
  const CommandRun run = Rename({File("Project1.dpr"), "--dry-run", "--form", "FrmMain", "--focus-labels",
                                 "--no-data-fields"});
  EXPECT_EQ(run.Code, 0) << run.Err;
  const std::string main = Shown("UMain.dfm") + ": ";
  EXPECT_TRUE(Has(run.Out, main + "Label1 -> lbl_Edit1\n")) << run.Out;  // after its focus control
  EXPECT_TRUE(Has(run.Out, main + "DBEdit1 -> dbe_DBEdit1\n"));          // not after its field
  EXPECT_FALSE(Has(run.Out, "UDM.dfm"));
  // A form name that the project does not have is an error, not an empty result.
  EXPECT_EQ(Rename({File("Project1.dpr"), "--dry-run", "--form", "FrmNada"}).Code, 2);
}

TEST_F(RenameCommand, NamesTheDesignerRefusesAreReportedAndTheRestApplied) {
  // Two controls of one field, a field that is no identifier, a name already taken.
  Spit(Project.File("URefused.dfm"),
       "object FrmRefused: TFrmRefused\n"
       "  object DBEdit1: TDBEdit\n    DataField = 'NOME'\n  end\n"
       "  object DBEdit2: TDBEdit\n    DataField = 'NOME'\n  end\n"
       "  object DBEdit3: TDBEdit\n    DataField = 'VALOR TOTAL'\n  end\n"
       "  object Button1: TButton\n  end\n"
       "  object Edit1: TEdit\n  end\n"
       "  object edt_Edit1: TEdit\n  end\n"
       "end\n");
  const std::string file = Shown("URefused.dfm") + ": ";
  // The dry run comes first because it leaves the file alone, so both modes start from the same
  // form and must print the same refusals.
  for (const std::string mode : {"--dry-run", "--save"}) {
    const CommandRun run = Rename({File("URefused.dfm"), mode});
    // Applied, the form still does not follow the standard.
    EXPECT_EQ(run.Code, mode == "--save" ? 1 : 0) << mode << run.Out << run.Err;
    // The two sides must differ: exactly one of the two controls gets dbe_NOME and the other is
    // refused. Which one wins is left open.
    EXPECT_TRUE(Has(run.Out, file + "DBEdit1 -> dbe_NOME (refused: A component named dbe_NOME already exists)") !=
                Has(run.Out, file + "DBEdit2 -> dbe_NOME (refused: A component named dbe_NOME already exists)"))
        << mode << run.Out;
    EXPECT_TRUE(Has(run.Out, file + "DBEdit3 -> dbe_VALOR TOTAL (refused: 'dbe_VALOR TOTAL' is not a valid component name)"))
        << run.Out;
    EXPECT_TRUE(Has(run.Out, file + "Edit1 -> edt_Edit1 (refused: A component named edt_Edit1 already exists)"));
    EXPECT_TRUE(Has(run.Out, file + "Button1 -> btn_Button1\n"));
    // One of the two NOME controls, DBEdit3 and Edit1. Button1 is accepted, so a refusal does not
    // stop the others.
    EXPECT_TRUE(Has(run.Out, "3 refused by the designer\n")) << run.Out;
  }
  // Read after the loop, when --save has run. Refused components keep their old names in the saved
  // form, next to the ones that were renamed.
  const std::string dfm = Project.Read("URefused.dfm");
  EXPECT_TRUE(Has(dfm, "object btn_Button1: TButton"));
  EXPECT_TRUE(Has(dfm, "object dbe_NOME: TDBEdit"));
  EXPECT_TRUE(Has(dfm, "object DBEdit3: TDBEdit"));
  EXPECT_TRUE(Has(dfm, "object Edit1: TEdit"));
}

TEST_F(RenameCommand, AnAncestorsComponentIsRefusedWhenTheAncestorIsNotRenamedWithIt) {
  // Names one unit and not the project, so the ancestor form that introduced btnOk is not part of
  // the run. Renaming it here alone would break its tie to the ancestor, hence the refusal;
  // edtCidade belongs to this form and is proposed as usual.
  const CommandRun run = Rename({File("UCadastro.pas"), "--dry-run"});
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_TRUE(Has(run.Out, Shown("UCadastro.dfm") +
                               ": btnOk -> btn_btnOk (refused: Cannot rename btnOk: it was introduced in an ancestor form)"))
      << run.Out;
  EXPECT_TRUE(Has(run.Out, Shown("UCadastro.dfm") + ": edtCidade -> edt_edtCidade\n"));
}

// An object written `inherited`, or inside an `inline` frame, stands for the ancestor's
// component whatever the designer knows of the ancestor: renamed, the form would no longer
// read in the IDE. It keeps its name; the form's own components are renamed.
TEST_F(RenameCommand, InheritedAndFrameObjectsKeepTheirNamesWithOrWithoutTheAncestor) {
  for (const bool withAncestor : {false, true}) {
    SCOPED_TRACE(withAncestor ? "with the ancestor" : "without the ancestor");
    ProjectCopy inherited(fs::path(ZORV_FIXTURES) / "inherited");
    if (!withAncestor)
      for (const char* f : {"UAncestor.pas", "UAncestor.dfm"}) fs::remove(inherited.File(f));
    const std::string unit = inherited.File("UDescendant.pas").string();
    const std::string file = zorv::ShownFileName(inherited.File("UDescendant.dfm").string()) + ": ";
    const CommandRun run = Rename({unit, "--save"});
    EXPECT_EQ(run.Code, 1) << run.Out << run.Err;  // refused: the form cannot follow the standard
    for (const char* name : {"Panel1", "Button1"})
      EXPECT_TRUE(Has(run.Out, std::string(name) + " (refused: Cannot rename " + name +
                                   ": it was introduced in an ancestor form)"))
          << run.Out;
    EXPECT_FALSE(Has(run.Out, file + "Label1 ->")) << run.Out;
    EXPECT_TRUE(Has(run.Out, file + "Edit1 -> edt_Edit1\n"));
    const std::string dfm = inherited.Read("UDescendant.dfm");
    for (const char* line : {"  inherited Panel1: TPanel\n", "    inherited Button1: TButton\n",
                             "    object edt_Edit1: TEdit\n", "  inline Part1: TFramePart\n",
                             "    inherited Label1: TLabel\n"})
      EXPECT_TRUE(Has(dfm, line)) << line << dfm;
    // The saved form opens again, the frame's component still the frame's.
    const CommandRun reopened = Zorv({"inspect", unit});
    EXPECT_EQ(reopened.Code, 0) << reopened.Err;
    const size_t label = reopened.Out.find("Label1: TLabel\n");
    EXPECT_TRUE(label != std::string::npos &&
                Has(reopened.Out.substr(label, reopened.Out.find("Caption", label) - label), "inherited\n"))
        << reopened.Out;
  }
}

TEST_F(RenameCommand, CodeReferencesAreRenamedOutsideStringsAndComments) {
  // Adds a line where the name appears as an identifier, inside a string and inside a comment, and
  // another that goes through the form variable. The line ends are CRLF, like those of the text
  // being replaced.
  Spit(Project.File("UMain.pas"),
       Replaced(Project.Original("UMain.pas"), "  Close;\r\n",
                "  Close;\r\n  Self.Button1.Caption := 'Button1'; { Button1 }\r\n  FrmMain.Edit2.Clear;\r\n"));
  Spit(Project.File("UCadastro.pas"),
       Replaced(Project.Original("UCadastro.pas"), "begin\r\n",
                "begin\r\n  FrmMain.Button1.Enabled := DM.cdsClientes.Active;\r\n"));
  const CommandRun run = Rename({File("Project1.dpr"), "--code-references", "--save"});
  EXPECT_EQ(run.Code, 0) << run.Err;
  // Code changes are printed with the unit, the line number and the line before and after. Both
  // names on this line change together.
  EXPECT_TRUE(Has(run.Out, Shown("UMain.pas") + ":61: Button1.Enabled := Edit1.Text <> '';  ->  "
                                               "btn_Button1.Enabled := edt_Edit1.Text <> '';\n"))
      << run.Out;
  const std::string pas = Project.Read("UMain.pas");
  EXPECT_TRUE(Has(pas, "  edt_Edit2.Text := FormataCPF(edt_Edit1.Text);\r\n"));
  // Of the three mentions on this line just the identifier may change. The string is data and the
  // comment is prose.
  EXPECT_TRUE(Has(pas, "  Self.btn_Button1.Caption := 'Button1'; { Button1 }\r\n")) << pas;
  EXPECT_TRUE(Has(pas, "  FrmMain.edt_Edit2.Clear;\r\n"));
  // Another unit naming the form's components through its variable.
  EXPECT_TRUE(Has(Project.Read("UCadastro.pas"), "  FrmMain.btn_Button1.Enabled := DM.cds_cdsClientes.Active;\r\n"));
}

TEST_F(RenameCommand, ErrorsExitWithTwoAndNameTheFile) {
  const CommandRun missing = Rename({File("Nada.dpr"), "--dry-run"});
  EXPECT_EQ(missing.Code, 2);
  // The message must name the file, otherwise the exit code alone would not tell which of the
  // given paths was wrong.
  EXPECT_TRUE(Has(missing.Err, "Nada.dpr")) << missing.Err;

  // A table that exists but cannot be read as one, followed below by a table that does not exist.
  // Both must end the run, since falling back to the standard names would rename by rules nobody
  // asked for.
  Spit(Project.File("bad.xml"), "<not a table");
  const CommandRun bad = Rename({File("UMain.pas"), "--dry-run", "--naming-table", File("bad.xml")});
  EXPECT_EQ(bad.Code, 2);
  EXPECT_TRUE(Has(bad.Err, File("bad.xml"))) << bad.Err;

  const CommandRun noTable = Rename({File("UMain.pas"), "--dry-run", "--naming-table", File("none.xml")});
  EXPECT_EQ(noTable.Code, 2);
  EXPECT_TRUE(Has(noTable.Err, File("none.xml"))) << noTable.Err;
  // Checked once, after all three failures, so none of them may have left a change behind.
  for (const char* f : kFiles) EXPECT_EQ(Project.Read(f), Project.Original(f)) << f;
}

// A unit or form the save cannot write: none of the changed files is written, so a unit
// and its form (or a frame and the forms inheriting its components) never fall out of step.
TEST_F(RenameCommand, WhenOneFileCannotBeSavedNoneIsWritten) {
  struct Row {
    const char* File;
    bool HardLink;  // else read-only
    const char* Reason;
  };
  for (const Row& row : {Row{"UMain.pas", false, "it is read-only"}, Row{"UMain.pas", true, "it has 2 hard links"},
                         Row{"UFrameBusca.dfm", false, "it is read-only"}}) {
    const std::filesystem::path file = Project.File(row.File), link = Project.File("elsewhere.txt");
    if (row.HardLink)
      std::filesystem::create_hard_link(file, link);
    else
      std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    const CommandRun run = Rename({File("Project1.dpr"), "--save", "--code-references"});
    EXPECT_EQ(run.Code, 2) << row.File;
    EXPECT_TRUE(Has(run.Err, "Cannot save " + File(row.File) + ": " + row.Reason)) << run.Err;
    EXPECT_TRUE(Has(run.Err, "nothing was saved")) << run.Err;
    EXPECT_TRUE(Has(run.Out, "; 0 module(s) saved\n")) << run.Out;
    for (const char* f : kFiles) EXPECT_EQ(Project.Read(f), Project.Original(f)) << row.File << ": " << f;
    if (row.HardLink)
      std::filesystem::remove(link);
    else
      std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  }
  // Once every file can be written, the whole rename is saved.
  EXPECT_EQ(Rename({File("Project1.dpr"), "--save", "--code-references"}).Code, 0);
  EXPECT_EQ(Rename({File("Project1.dpr"), "--check"}).Code, 0);
}

TEST_F(RenameCommand, AnotherNamingTableIsUsedAsGiven) {
  Spit(Project.File("mine.xml"),
       zdb_test::MakePacket("<FIELD attrname=\"NM_CLASSE\" fieldtype=\"string\" WIDTH=\"60\"/>"
                            "<FIELD attrname=\"TX_NOMECLATURA\" fieldtype=\"string\" WIDTH=\"10\"/>",
                            "<ROW NM_CLASSE=\"TButton\" TX_NOMECLATURA=\"cmd\"/>"));
  const std::string before = Project.Read("mine.xml");
  const CommandRun run = Rename({File("UMain.pas"), "--dry-run", "--naming-table", File("mine.xml")});
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out, Shown("UMain.dfm") + ": Button1 -> cmdButton1\n1 change(s) in 1 form(s); dry run: nothing written\n");
  EXPECT_EQ(Project.Read("mine.xml"), before);  // read, never written back
}
