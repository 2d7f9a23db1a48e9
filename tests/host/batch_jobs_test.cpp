// --jobs N: the batch commands spread their forms' groups over workers and print, exit
// and save exactly as one process does. Over a generated project whose forms depend on
// each other in every way the groups follow (an heir and its ancestor, a frame and the
// form placing it, a reference to another form's component, code naming another form's
// component, a data module the others refer to), with a form that cannot be read and a
// unit the project lists that is missing; over the example project; over real projects
// of the corpus.
#include "host_fixture.h"

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/zorv_command.h"

using namespace zorv_test;

namespace {

namespace fs = std::filesystem;

std::string Components(int form) {
  std::string text;
  for (int k = 0; k < 6; ++k) {
    const char* cls = k % 3 == 0 ? "TButton" : k % 3 == 1 ? "TEdit" : "TLabel";
    text += std::string("  object ") + (cls + 1) + std::to_string(k) + ": " + cls + "\n    Left = " +
            std::to_string(8 * k + form) + "\n    Top = 8\n  end\n";
  }
  return text;
}

std::string Fields(int) {
  std::string text;
  for (int k = 0; k < 6; ++k) {
    const char* cls = k % 3 == 0 ? "TButton" : k % 3 == 1 ? "TEdit" : "TLabel";
    text += std::string("    ") + (cls + 1) + std::to_string(k) + ": " + cls + ";\n";
  }
  return text;
}

void WriteUnit(const fs::path& dir, const std::string& unit, const std::string& cls, const std::string& parent,
               const std::string& fields, const std::string& dfm, const std::string& code = "") {
  Spit(dir / (unit + ".pas"), "unit " + unit + ";\n\ninterface\n\nuses\n  Classes, Controls, Forms, StdCtrls, DB;\n\ntype\n  " +
                                  cls + " = class(" + parent + ")\n" + fields + "  end;\n\nvar\n  " + cls.substr(1) + ": " +
                                  cls + ";\n\nimplementation\n\n{$R *.dfm}\n" + code + "\nend.\n");
  Spit(dir / (unit + ".dfm"), dfm);
}

// A project of forms in groups that depend on each other, each pattern repeated `rounds`
// times, with the data module first (every round refers to it).
fs::path WriteProject(const fs::path& dir, int rounds) {
  std::vector<std::pair<std::string, std::string>> units;  // unit, form
  auto add = [&](const std::string& unit, const std::string& form) { units.emplace_back(unit, form); };
  WriteUnit(dir, "UData", "TData", "TDataModule",
            "    dsMain: TDataSource;\n    tblMain: TTable;\n",
            "object Data: TData\n  object dsMain: TDataSource\n    DataSet = tblMain\n  end\n"
            "  object tblMain: TTable\n    Active = True\n    DatabaseName = 'Db'\n    TableName = 't.db'\n  end\nend\n");
  add("UData", "Data");
  for (int r = 0; r < rounds; ++r) {
    const std::string n = std::to_string(r);
    // A plain form with an open dataset of its own.
    WriteUnit(dir, "UPlain" + n, "TPlain" + n, "TForm", Fields(r) + "    tblOwn: TTable;\n",
              "object Plain" + n + ": TPlain" + n + "\n  Caption = 'Plain'\n" + Components(r) +
                  "  object tblOwn: TTable\n    Active = True\n    DatabaseName = 'Db'\n    TableName = 'o.db'\n  end\nend\n");
    add("UPlain" + n, "Plain" + n);
    // An ancestor, then a frame, then an heir of the ancestor placing the frame.
    WriteUnit(dir, "UBase" + n, "TBase" + n, "TForm", Fields(r),
              "object Base" + n + ": TBase" + n + "\n  Caption = 'Base'\n" + Components(r) + "end\n");
    add("UBase" + n, "Base" + n);
    WriteUnit(dir, "UFrame" + n, "TFrame" + n, "TFrame", "    edtFind: TEdit;\n",
              "object Frame" + n + ": TFrame" + n + "\n  object edtFind: TEdit\n    Left = 4\n  end\nend\n");
    add("UFrame" + n, "Frame" + n);
    WriteUnit(dir, "UHeir" + n, "THeir" + n, "TBase" + n, "    Frame1: TFrame" + n + ";\n    Edit9: TEdit;\n",
              "inherited Heir" + n + ": THeir" + n + "\n  Caption = 'Heir'\n  inherited Button0: TButton\n    Left = 99\n"
              "  end\n  inline Frame1: TFrame" + n + "\n    Left = 40\n  end\n  object Edit9: TEdit\n  end\nend\n");
    add("UHeir" + n, "Heir" + n);
    // A form referring to the data module's components, and one naming another form's
    // component in its code.
    WriteUnit(dir, "UGrid" + n, "TGrid" + n, "TForm", Fields(r) + "    Label9: TLabel;\n",
              "object Grid" + n + ": TGrid" + n + "\n" + Components(r) +
                  "  object Label9: TLabel\n    FocusControl = Base" + n + ".Edit1\n  end\nend\n");
    add("UGrid" + n, "Grid" + n);
    WriteUnit(dir, "UCode" + n, "TCode" + n, "TForm", Fields(r),
              "object Code" + n + ": TCode" + n + "\n" + Components(r) + "end\n",
              "\nprocedure Touch;\nbegin\n  Plain" + n + ".Button0.Caption := 'x';\nend;\n");
    add("UCode" + n, "Code" + n);
  }
  // A form that cannot be read, and a unit the project lists that is not there.
  WriteUnit(dir, "UBroken", "TBroken", "TForm", "", "object Broken: TBroken\n  Left = \nend\n");
  add("UBroken", "Broken");
  add("UMissing", "Missing");
  std::string dpr = "program Jobs;\n\nuses\n  Forms";
  for (const auto& [unit, form] : units) dpr += ",\n  " + unit + " in '" + unit + ".pas' {" + form + "}";
  Spit(dir / "Jobs.dpr", dpr + ";\n\nbegin\n  Application.Initialize;\n  Application.Run;\nend.\n");
  return dir / "Jobs.dpr";
}

void ExpectSameRun(std::vector<std::string> args, const std::string& jobs) {
  std::vector<std::string> one = args, many = args;
  one.insert(one.end(), {"--jobs", "1"});
  many.insert(many.end(), {"--jobs", jobs});
  const CommandRun alone = Zorv(one);
  const CommandRun spread = Zorv(many);
  std::string line;
  for (const std::string& a : args) line += a + " ";
  EXPECT_EQ(spread.Code, alone.Code) << line;
  EXPECT_EQ(spread.Out, alone.Out) << line;
  EXPECT_EQ(spread.Err, alone.Err) << line;
}

// Every file of a folder, by name, with its bytes.
std::vector<std::pair<std::string, std::string>> Tree(const fs::path& dir) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file()) files.emplace_back(entry.path().filename().string(), Slurp(entry.path()));
  std::sort(files.begin(), files.end());
  return files;
}

struct BatchJobs : ::testing::Test {
  TempFolder Folder{"zorv-jobs"};
  // Enough forms for several jobs of one worker's share (and a group across the data module).
  fs::path Project = WriteProject(Folder.Path(), 4);
};

}  // namespace

TEST_F(BatchJobs, EveryCommandAndFormatPrintsAsOneProcess) {
  const std::string dpr = Project.string();
  for (const char* format : {"text", "json", "github"}) {
    ExpectSameRun({"inspect", dpr, "--format", format}, "3");
    ExpectSameRun({"close-datasets", dpr, "--dry-run", "--format", format}, "3");
    ExpectSameRun({"rename", dpr, "--dry-run", "--code-references", "--format", format}, "4");
  }
  ExpectSameRun({"rename", dpr, "--check"}, "2");
  // Files given one by one: a form before its unit's project (read without the
  // project's classes), a unit of the project after it, a file that is none.
  ExpectSameRun({"inspect", (Folder.Path() / "UHeir1.dfm").string(), dpr, (Folder.Path() / "UPlain2.pas").string(),
                 (Folder.Path() / "notes.txt").string()},
                "3");
  ExpectSameRun({"close-datasets", "--dry-run", dpr, (Folder.Path() / "UPlain2.pas").string(),
                 (Folder.Path() / "UHeir1.dfm").string(), (Folder.Path() / "notes.txt").string()},
                "3");
}

TEST_F(BatchJobs, AFailingFormFailsTheRunAsInOneProcess) {
  const CommandRun run = Zorv({"close-datasets", Project.string(), "--dry-run", "--jobs", "3"});
  EXPECT_EQ(run.Code, 2);
  EXPECT_NE(run.Err.find("UBroken.dfm"), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("UMissing.pas"), std::string::npos) << run.Err;
  // The other forms were still swept: the data module, and each round's own table.
  EXPECT_NE(run.Out.find("5 change(s) in 5 form(s)"), std::string::npos) << run.Out;
}

TEST_F(BatchJobs, SavesAreTheSameAsOneProcessAndAllOrNothing) {
  TempFolder other{"zorv-jobs"};
  WriteProject(other.Path(), 4);
  for (const std::string unit : {"UBroken", "UMissing"}) {
    // A run that saves must read every file: the project without the broken ones.
    for (const fs::path& dir : {Folder.Path(), other.Path()}) {
      fs::remove(dir / (unit + ".dfm"));
      fs::remove(dir / (unit + ".pas"));
      Spit(dir / "Jobs.dpr", Replaced(Slurp(dir / "Jobs.dpr"), ",\n  " + unit + " in '" + unit + ".pas' {" +
                                                                     unit.substr(1) + "}", ""));
    }
  }
  const CommandRun alone = Zorv({"rename", Project.string(), "--save", "--code-references", "--jobs", "1"});
  const CommandRun spread = Zorv({"rename", (other.Path() / "Jobs.dpr").string(), "--save", "--code-references", "--jobs", "4"});
  EXPECT_EQ(alone.Code, 0) << alone.Err;
  EXPECT_EQ(spread.Code, 0) << spread.Err;
  std::string out = spread.Out;
  for (size_t at = out.find(other.Path().string()); at != std::string::npos; at = out.find(other.Path().string(), at))
    out.replace(at, other.Path().string().size(), Folder.Path().string());
  EXPECT_EQ(out, alone.Out);
  EXPECT_TRUE(Tree(other.Path()) == Tree(Folder.Path()));
  EXPECT_NE(Slurp(Folder.Path() / "UCode0.pas").find("Plain0.btn_Button0.Caption"), std::string::npos);

  // One file that cannot be written (a save would leave its other name with the old
  // bytes): nothing of any worker is saved.
  fs::create_hard_link(other.Path() / "UData.dfm", Folder.Path() / "UData.link");
  const auto before = Tree(other.Path());
  const CommandRun refused = Zorv({"close-datasets", (other.Path() / "Jobs.dpr").string(), "--jobs", "4"});
  EXPECT_EQ(refused.Code, 2);
  EXPECT_NE(refused.Err.find("nothing was saved"), std::string::npos) << refused.Err;
  EXPECT_TRUE(Tree(other.Path()) == before);
}

TEST(BatchJobsOnRealProjects, TheExampleAndTheCorpusPrintAsOneProcess) {
  const fs::path examples = fs::path(ZORV_SOURCE_DIR) / "examples";
  ExpectSameRun({"inspect", (examples / "Project1.dpr").string()}, "4");
  ExpectSameRun({"rename", (examples / "Project1.dpr").string(), "--dry-run", "--code-references"}, "4");
  ExpectSameRun({"close-datasets", (examples / "Project1.dpr").string(), "--dry-run", "--format", "json"}, "4");
  // Real programs side by side (many declare their own TForm1), and a large one with deep
  // inheritance and frames inside frames.
  const fs::path corpus = ZORV_CORPUS;
  std::vector<std::string> projects;
  if (fs::is_directory(corpus / "masteringdelphi7"))
    for (const auto& entry : fs::recursive_directory_iterator(corpus / "masteringdelphi7"))
      if (entry.path().extension() == ".dpr" && projects.size() < 60) projects.push_back(entry.path().string());
  if (projects.empty()) GTEST_SKIP() << "no corpus at " << corpus;
  std::sort(projects.begin(), projects.end());
  std::vector<std::string> args = {"inspect"};
  args.insert(args.end(), projects.begin(), projects.end());
  ExpectSameRun(args, "4");
  args[0] = "rename";
  args.push_back("--dry-run");
  ExpectSameRun(args, "4");
}
