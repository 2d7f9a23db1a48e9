// zorv close-datasets with the built package loaded as the IDE loads it: every form of a
// project swept, one line per change, only the switched-off lines gone from the saved
// files, --dry-run and --check changing nothing, and the files or rules that cannot be
// read reported while the rest is still swept.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "host/commands/commands.h"
#include "tests/host/host_fixture.h"
#include "tests/support/ide_fixture.h"
#include "tests/support/packet_text.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using zorv::CloseDataSets;
using zorv::TFormBatchOptions;
using zorv_test::ProjectCopy;
using zorv_test::RegistryScope;

const char* const kExampleChanges =
    "UDM.dfm: cdsClientes.Active: True -> False\n"
    "UDM.dfm: Database1.Connected: True -> False\n"
    "UDM.dfm: tblPedidos.Active: True -> False\n"
    "UDM.dfm: qryProdutos.Active: True -> False\n"
    "UDM.dfm: ADOConnection1.Connected: True -> False\n"
    "UDM.dfm: ADOQuery1.Active: True -> False\n"
    "UDM.dfm: FDConnection1.Connected: True -> False\n"
    "UDM.dfm: FDQuery1.Active: True -> False\n";

// The example's data module without the lines the sweep switches off.
std::string SweptDataModule(const std::string& original) {
  std::istringstream in(original);
  std::string line, swept;
  while (std::getline(in, line))
    if (line != "    Active = True\r" && line != "    Active = True" && line != "    Connected = True\r" &&
        line != "    Connected = True")
      swept += line + "\n";
  if (!original.empty() && original.back() != '\n') swept.pop_back();
  return swept;
}

struct CloseDataSetsCommand : ::testing::Test {
  // Run from the project's folder, so lines name its files as a user there reads them.
  int Run(const std::vector<std::string>& files, const TFormBatchOptions& options, const std::string& rules = "") {
    Out.str("");
    Err.str("");
    fs::path was = fs::current_path();
    fs::current_path(Project.Dir);
    int status = CloseDataSets(files, rules, options, Out, Err);
    fs::current_path(was);
    return status;
  }
  static TFormBatchOptions Mode(bool dryRun, bool check) {
    TFormBatchOptions options;
    options.DryRun = dryRun;
    options.Check = check;
    return options;
  }
  RegistryScope Registry{"close_datasets"};
  ProjectCopy Project;
  std::ostringstream Out, Err;
};

}  // namespace

TEST_F(CloseDataSetsCommand, DryRunAndCheckListTheChangesAndWriteNothing) {
  EXPECT_EQ(Run({"Project1.dpr"}, Mode(true, false)), 0) << Err.str();
  EXPECT_EQ(Out.str(), std::string(kExampleChanges) + "8 change(s) in 1 form(s); dry run: nothing written\n");
  EXPECT_EQ(Run({"Project1.dpr"}, Mode(false, true)), 1) << Err.str();
  EXPECT_THAT(Out.str(), HasSubstr("8 change(s) in 1 form(s); --check: the forms need to change"));
  EXPECT_EQ(Project.Read("UDM.dfm"), Project.Original("UDM.dfm"));
  EXPECT_TRUE(Err.str().empty()) << Err.str();
}

TEST_F(CloseDataSetsCommand, SavesOnlyTheSwitchedOffLinesAndThenTheCheckPasses) {
  EXPECT_EQ(Run({"Project1.dpr"}, Mode(false, false)), 0) << Err.str();
  EXPECT_EQ(Out.str(), std::string(kExampleChanges) + "8 change(s) in 1 form(s); 1 module(s) saved\n");
  EXPECT_EQ(Project.Read("UDM.dfm"), SweptDataModule(Project.Original("UDM.dfm")));
  for (const char* untouched : {"UDM.pas", "UMain.dfm", "UMain.pas", "UCadastro.dfm", "Project1.dpr"})
    EXPECT_EQ(Project.Read(untouched), Project.Original(untouched)) << untouched;
  EXPECT_EQ(Run({"Project1.dpr"}, Mode(false, true)), 0);
  EXPECT_THAT(Out.str(), HasSubstr("0 change(s) in 0 form(s); --check: nothing to change"));
}

TEST_F(CloseDataSetsCommand, RulesOfTheUsersOwnAndARuleOnAPropertyThatIsNotBoolean) {
  zorv_test::Spit(Project.File("rules.xml"),
                  zdb_test::MakePacket("<FIELD attrname=\"NM_CLASSE\" fieldtype=\"string\" WIDTH=\"60\"/>"
                                       "<FIELD attrname=\"NM_PROPRIEDADE\" fieldtype=\"string\" WIDTH=\"60\"/>",
                                       "<ROW NM_CLASSE=\"TDataSource\" NM_PROPRIEDADE=\"DataSet\"/>"));
  EXPECT_EQ(Run({"UDM.dfm"}, Mode(true, false), "rules.xml"), 0) << Err.str();
  EXPECT_THAT(Out.str(), HasSubstr("UDM.dfm: dsClientes.DataSet: skipped, not a Boolean property (object)\n"));
  EXPECT_THAT(Out.str(), HasSubstr("UDM.dfm: cdsClientes.Active: True -> False\n"));
  EXPECT_THAT(Out.str(), ::testing::Not(HasSubstr("Connected")));  // no rule names a connection now
  EXPECT_THAT(Out.str(), HasSubstr("5 change(s) in 1 form(s)"));
}

TEST_F(CloseDataSetsCommand, RulesThatCannotBeReadFailTheRunButDataSetsAreStillClosed) {
  EXPECT_EQ(Run({"UDM.dfm"}, Mode(false, false), "no-such-rules.xml"), 2);
  EXPECT_THAT(Err.str(), HasSubstr("no-such-rules.xml"));
  EXPECT_THAT(Err.str(), HasSubstr("datasets are closed, no rule is applied"));
  const std::string saved = Project.Read("UDM.dfm");
  EXPECT_EQ(saved.find("Active = True"), std::string::npos);
  EXPECT_NE(saved.find("Connected = True"), std::string::npos);
}

TEST_F(CloseDataSetsCommand, AFormThatCannotBeReadIsNamedWithItsLineAndTheOthersAreStillSwept) {
  zorv_test::Spit(Project.File("Broken.dfm"), "object Broken: TBroken\n  object X: TEdit\n    Left = \nend\n");
  EXPECT_EQ(Run({"Broken.dfm", "UDM.dfm", "missing.dfm"}, Mode(false, true)), 2);
  EXPECT_THAT(Err.str(), HasSubstr("Broken.dfm, line "));
  EXPECT_THAT(Err.str(), HasSubstr("missing.dfm"));
  EXPECT_THAT(Out.str(), HasSubstr("8 change(s) in 1 form(s)"));
  EXPECT_EQ(Project.Read("UDM.dfm"), Project.Original("UDM.dfm"));
}

TEST_F(CloseDataSetsCommand, AnActiveComponentOfAClassInNoCatalogueIsNamedAndLeftAsItIs) {
  zorv_test::Spit(Project.File("Other.dfm"),
                  "object Other: TDataModule\r\n  object Query1: TZorvOwnQuery\r\n    Active = True\r\n  end\r\n"
                  "  object Link1: TZorvOwnLink\r\n    Connected = True\r\n  end\r\n"
                  "  object Idle1: TZorvOwnQuery\r\n    Active = False\r\n  end\r\nend\r\n");
  const std::string before = Project.Read("Other.dfm");
  EXPECT_EQ(Run({"Other.dfm"}, Mode(false, false)), 0) << Err.str();
  EXPECT_EQ(Out.str(),
            "Other.dfm: Query1.Active = True: left as it is, TZorvOwnQuery is in no class catalogue "
            "(--catalogue FILE describes it)\n"
            "Other.dfm: Link1.Connected = True: left as it is, TZorvOwnLink is in no class catalogue "
            "(--catalogue FILE describes it)\n"
            "0 change(s) in 0 form(s); 0 module(s) saved\n");
  EXPECT_EQ(Project.Read("Other.dfm"), before);
}

TEST_F(CloseDataSetsCommand, AFileThatIsNoProjectUnitOrFormFailsACheck) {
  // The IDE would open it as a unit without a form: nothing to sweep, a check passed.
  zorv_test::Spit(Project.File("UDM.dfm.bak"), Project.Read("UDM.dfm"));
  EXPECT_EQ(Run({"UDM.dfm.bak"}, Mode(false, true)), 2);
  EXPECT_THAT(Err.str(), HasSubstr("UDM.dfm.bak: not a project, unit or form (.dpr, .pas, .dfm)"));
  zorv_test::Spit(Project.File("UPPER.DFM"), Project.Read("UDM.dfm"));
  EXPECT_EQ(Run({"UPPER.DFM"}, Mode(false, true)), 1) << Err.str();  // letter case does not matter
}

// zorv compile starts the IDE as a user does, so the package's menu build reads its
// settings and the close-datasets command runs before the compile exactly when the
// automatic close is on (ST_BEFORE_COMPILE 0, as shipped).
struct CompileCommandWithThePackage : ::testing::TestWithParam<bool> {
  CompileCommandWithThePackage() {
    // The built package through a link, so the process holds one copy of its code
    // whichever test loaded it first, with tables of the test's own beside the link.
    fs::create_directories(Package);
    for (const auto& entry : fs::directory_iterator(ZORV_OUTPUT_DIR)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("ZORVIDEx_", 0) == 0 && entry.path().extension() == ".xml")
        fs::copy_file(entry.path(), Package / name);
    }
    fs::create_symlink(zorv_test::BuiltPackage(), Package / "ZORVIDEx_1.bpl");
  }
  ProjectCopy Project;
  const fs::path Package = Project.Dir / "package";
  RegistryScope Registry{"compile_close",
                         "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\6.0\\Known Packages]\r\n\"" +
                             (Package / "ZORVIDEx_1.bpl").string() + "\"=\"ZORVIDExperts 1.2\"\r\n"};
};

TEST_P(CompileCommandWithThePackage, ClosesTheDataSetsBeforeTheCompileOnlyWhileTheSettingIsOn) {
  const bool on = GetParam();
  const fs::path settings = Package / "ZORVIDEx_Config.xml";
  if (!on) zorv_test::Spit(settings, zorv_test::Replaced(zorv_test::Slurp(settings), "ST_BEFORE_COMPILE=\"0\"",
                                                         "ST_BEFORE_COMPILE=\"1\""));
  std::ostringstream out, err;
  EXPECT_EQ(zorv::CompileProject(Project.File("Project1.dpr").string(), true, {}, out, err), 0) << err.str();
  EXPECT_TRUE(err.str().empty()) << err.str();
  const std::string original = Project.Original("UDM.dfm");
  EXPECT_EQ(Project.Read("UDM.dfm"), on ? SweptDataModule(original) : original);
  EXPECT_THAT(out.str(), HasSubstr(on ? "1 module(s) saved" : "0 module(s) saved"));
}

INSTANTIATE_TEST_SUITE_P(Setting, CompileCommandWithThePackage, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

// One annotation per change at the line of its component's object (the lines of the
// example's data module), and a failure as an error annotation.
TEST_F(CloseDataSetsCommand, GithubAnnotatesEachChangeAtItsComponentsLine) {
  TFormBatchOptions options = Mode(false, true);
  options.Format = zorv::TOutputFormat::Github;
  EXPECT_EQ(Run({"Project1.dpr"}, options), 1) << Err.str();
  EXPECT_THAT(Out.str(), HasSubstr("::warning file=UDM.dfm,line=8,col=3::cdsClientes.Active: True -> False\n"));
  EXPECT_THAT(Out.str(), HasSubstr("::warning file=UDM.dfm,line=54,col=3::Database1.Connected: True -> False\n"));
  size_t annotations = 0;
  for (size_t at = Out.str().find("::warning "); at != std::string::npos; at = Out.str().find("::warning ", at + 1))
    ++annotations;
  EXPECT_EQ(annotations, 8u);
  EXPECT_EQ(Run({"Project1.dpr"}, options, "no-such-rules.xml"), 2);
  EXPECT_THAT(Err.str(), HasSubstr("::error::zorv: The close rules could not be read ("));
}
