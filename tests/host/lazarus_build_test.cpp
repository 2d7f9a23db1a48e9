// Lazarus's own compiler as the judge. examples/lazarus, renamed to the standard with its
// code (--code-references) and swept of its open datasets, still builds with lazbuild, and
// the form resources of the program it builds hold the new names. Debian's Lazarus example
// projects: every form opens and a save without edits leaves it byte-identical, and every
// project that builds before a rename still builds after it (a fixed sample here; all of
// them with ZORV_LAZARUS_EXAMPLES=all, which ./dev lazarus-examples sets). The builds are
// skipped with a message where lazbuild is not installed.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "host_fixture.h"
#include "host/ide/designed_form.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"
#include "tests/support/zorv_command.h"
#include "vcl/dfm_binary.h"
#include "vcl/dfm_parser.h"

using namespace zorv_test;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string Shipped(const char* table) { return (fs::path(ZORV_SOURCE_DIR) / "package/data" / table).string(); }

// A program on the PATH, or empty.
fs::path OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    std::error_code ec;
    fs::path candidate = fs::path(dir.empty() ? "." : dir) / program;
    if (fs::is_regular_file(candidate, ec) && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

std::string Quoted(const fs::path& path) {
  std::string quoted = "'";
  for (char c : path.string()) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Copies folder (with its subfolders) into to, every file writable.
void CopyTree(const fs::path& folder, const fs::path& to) {
  fs::create_directories(to);
  fs::copy(folder, to, fs::copy_options::recursive);
  for (const auto& entry : fs::recursive_directory_iterator(to))
    fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
}

struct TBuild {
  bool Ok = false;
  std::string Errors;  // the compiler's error lines, when it failed
};

// Builds a project with lazbuild. One build at a time on the machine: the first one may
// compile Lazarus's own packages into the system's Lazarus folder, which every checkout's
// tests share and two builds at once would spoil. The configuration folder is the build
// folder's own, so the user's is neither read nor written.
TBuild Lazbuild(const fs::path& lpi) {
  const fs::path tmp = ZORV_TEST_TMPDIR;
  const fs::path log = lpi.parent_path() / "lazbuild.log";
  const std::string command = "flock " + Quoted("/tmp/zorv-lazbuild.lock") +
                              " lazbuild -q --pcp=" + Quoted(tmp / "lazarus-config") + " " + Quoted(lpi) + " >" +
                              Quoted(log) + " 2>&1";
  TBuild build;
  build.Ok = std::system(command.c_str()) == 0;
  if (build.Ok) return build;
  std::ifstream in(log);
  int kept = 0;
  for (std::string line; std::getline(in, line) && kept < 12;)
    if (Has(line, "Error:") || Has(line, "Fatal:")) {
      build.Errors += "\n    " + line;
      ++kept;
    }
  if (build.Errors.empty()) build.Errors = "\n    (no error line; see " + log.string() + ")";
  return build;
}

// The names of an object and of every object inside it, depth first.
void CollectNames(const TDfmObject& object, std::vector<std::string>& names) {
  names.push_back(object.Name);
  for (const auto& child : object.Children) CollectNames(*child, names);
}

// The forms compiled into a program, by their root's class (upper case): every object
// stream (TPF0) among its bytes that reads as a form, with its objects' names.
std::map<std::string, std::vector<std::string>> CompiledForms(const std::string& program) {
  std::map<std::string, std::vector<std::string>> forms;
  for (size_t at = program.find("TPF0"); at != std::string::npos; at = program.find("TPF0", at + 4)) {
    try {
      TDfmSyntax form = ParseBinaryDfm(std::string_view(program).substr(at));
      std::vector<std::string> names;
      CollectNames(*form.Root, names);
      forms[UpperCase(form.Root->ClassName)] = names;
    } catch (const Exception&) {
      // Four bytes that only look like a signature.
    }
  }
  return forms;
}

struct LazarusExample : ::testing::Test {
  fs::path File(const std::string& name) const { return Project.File(name); }
  ProjectCopy Project{fs::path(ZORV_SOURCE_DIR) / "examples" / "lazarus"};
};

}  // namespace

// The renames reach the code wherever it names a renamed component: the form's own unit,
// the unit of a form inheriting it (an inherited panel), a field, a parameter, a local
// variable and the variable of the form's class, a cast, and a frame placed on the form.
TEST_F(LazarusExample, CodeReferencesFollowThroughEveryWayTheCodeReachesTheForm) {
  const CommandRun run = Zorv({"rename", File("Clientes.lpi").string(), "--naming-table", Shipped("ZORVIDEx_Nom.xml"),
                               "--save", "--code-references"});
  EXPECT_EQ(run.Code, 0) << run.Out << run.Err;
  const std::vector<std::pair<const char*, const char*>> lines = {
      {"UCadastro.pas", "  pnl_Panel2.Visible := True;\n"},
      {"UCadastro.pas", "    edt_Edit1.Text := FPrincipal.edt_Edit1.Text;\n"},
      {"UCadastro.pas", "    TForm1(Owner).lbl_Label1.Caption := 'Cadastro aberto';\n"},
      {"UCadastro.pas", "  dbm_OBSERVACAO.DataSource := DM.ds_DataSource1;\n"},
      {"URelatorio.pas", "  Linha := F.edt_Edit1.Text + ' - ' + F.dbe_NOME.Text;\n"},
      {"URelatorio.pas",
       "  Result := Form1.edt_Edit1.Text + ': ' + Tela.dbe_CPF.Text + ' (' + "
       "Form1.FrameBusca1.edt_Edit1.Text + ')';\n"},
      {"UPrincipal.pas", "  if FrameBusca1.edt_Edit1.Text = '' then\n    Self.edt_Edit1.SetFocus;\n"},
      {"UBase.pas", "  lbl_Label1.Caption := Titulo;\n"},
      {"UDM.pas", "  qry_SQLQuery1.Open;\n"},
      {"UPrincipal.lfm", "    inherited edt_Edit1: TEdit\n"},
  };
  for (const auto& [file, line] : lines) EXPECT_TRUE(Has(Project.Read(file), line)) << file << ": " << line;
}

// The proof: the project builds, is renamed and swept, and builds again; the forms in the
// program are the saved forms, with their new names.
TEST_F(LazarusExample, RenamedAndSweptItStillBuildsAndTheProgramsFormsHoldTheNewNames) {
  if (OnPath("lazbuild").empty()) GTEST_SKIP() << "lazbuild is not installed (Debian: lcl-utils-2.2, lcl-units-2.2)";
  const fs::path lpi = File("Clientes.lpi");
  const TBuild before = Lazbuild(lpi);
  ASSERT_TRUE(before.Ok) << "the example does not build as shipped:" << before.Errors;
  const CommandRun rename =
      Zorv({"rename", lpi.string(), "--naming-table", Shipped("ZORVIDEx_Nom.xml"), "--save", "--code-references"});
  ASSERT_EQ(rename.Code, 0) << rename.Out << rename.Err;
  const CommandRun sweep = Zorv({"close-datasets", lpi.string(), "--rules", Shipped("ZORVIDEx_CLDTS.xml")});
  ASSERT_EQ(sweep.Code, 0) << sweep.Out << sweep.Err;
  EXPECT_TRUE(Has(sweep.Out, ".Connected: True -> False\n")) << sweep.Out;
  const TBuild after = Lazbuild(lpi);
  ASSERT_TRUE(after.Ok) << "the renamed example no longer builds:" << after.Errors;

  const auto compiled = CompiledForms(Project.Read("clientes"));
  for (const char* form : {"UDM.lfm", "UPrincipal.lfm", "UBase.lfm", "UCadastro.lfm", "UFrameBusca.lfm"}) {
    TDfmSyntax saved = ParseDfm(Project.Read(form), form);
    std::vector<std::string> names;
    CollectNames(*saved.Root, names);
    auto found = compiled.find(UpperCase(saved.Root->ClassName));
    ASSERT_NE(found, compiled.end()) << form << ": no " << saved.Root->ClassName << " among the program's forms";
    EXPECT_EQ(found->second, names) << form;
  }
  // Renamed, not kept: the old names are gone from the main form in the program.
  const std::vector<std::string>& main = compiled.at("TFORM1");
  for (const char* old : {"Edit1", "DBGrid1", "DBNavigator1", "Label1"})
    EXPECT_EQ(std::count(main.begin(), main.end(), old), 0) << old;
  EXPECT_EQ(std::count(main.begin(), main.end(), "dbg_DBGrid1"), 1);
}

namespace {

// The examples folder of the installed Lazarus (ZORV_LAZARUS_DIR in the environment names
// another Lazarus folder), or empty.
fs::path LazarusExamplesFolder() {
  if (const char* dir = std::getenv("ZORV_LAZARUS_DIR"); dir && *dir) return fs::path(dir) / "examples";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/usr/lib/lazarus", ec))
    if (fs::is_directory(entry.path() / "examples", ec)) return entry.path() / "examples";
  return {};
}

bool AllExamples() {
  const char* which = std::getenv("ZORV_LAZARUS_EXAMPLES");
  return which && std::string(which) == "all";
}

// The sample ./dev test takes: projects of different kinds that build as Debian ships them.
const char* const kSample[] = {
    "address_book/addrbook.lpi",       // Dbf with data-aware controls, a .dfm beside its .lfm
    "database/dblookup/project1.lpi",  // SQLdb with lookup controls
    "cleandir/cleandirs.lpi",          // data modules of a daemon
    "bitbutton.lpi",                   // a program kept in a .pp, its form built in code
};

// Files with the extension under folder, relative to it, in order; not those of a build's
// output (lib/, where lazbuild copies a package's forms as it compiles it).
std::vector<std::string> FilesUnder(const fs::path& folder, const std::string& extension) {
  std::vector<std::string> files;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_directory() && it->path().filename() == "lib") it.disable_recursion_pending();
    if (it->is_regular_file() && LowerCase(it->path().extension().string()) == extension)
      files.push_back(fs::relative(it->path(), folder).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string Listed(const std::vector<std::string>& lines) {
  std::string listed;
  for (const std::string& line : lines) listed += "\n  " + line;
  return listed;
}

struct LazarusExamples : ::testing::Test {
  void SetUp() override {
    Examples = LazarusExamplesFolder();
    if (Examples.empty()) GTEST_SKIP() << "no Lazarus examples under /usr/lib/lazarus (Debian: lazarus-src-2.2)";
  }
  // The projects tried: the sample, or every project of the folder.
  std::vector<std::string> Projects() const {
    if (AllExamples()) return FilesUnder(Examples, ".lpi");
    return {std::begin(kSample), std::end(kSample)};
  }
  // A copy of the folder of the example a project belongs to (its first folder under
  // examples/, which its paths up from its own folder reach), in the same place under a
  // scratch examples/ folder; the project's path in it.
  fs::path CopyOf(const std::string& project) {
    const fs::path scratch = Scratch.Path() / std::to_string(Copies++) / "examples";
    const fs::path top = *fs::path(project).begin();
    if (fs::path(project).has_parent_path()) {
      CopyTree(Examples / top, scratch / top);
    } else {
      fs::create_directories(scratch);
      for (const auto& entry : fs::directory_iterator(Examples))
        if (entry.is_regular_file()) fs::copy_file(entry.path(), scratch / entry.path().filename());
      for (const auto& entry : fs::directory_iterator(scratch))
        fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
    }
    return scratch / project;
  }
  fs::path Examples;
  TempFolder Scratch{"zorv-lazarus"};
  int Copies = 0;
};

// What is wrong with a form once opened, or empty: not read, modified by opening, its save
// without edits refused or not byte-identical.
std::string OpenAndSaveProblem(zorv::TIde& ide, const fs::path& form, const std::vector<std::string>& messages) {
  const std::string original = Slurp(form);
  try {
    zorv::TModule& m = ide.Open(form.string());
    const std::string said = messages.empty() ? "" : ": " + messages.back();
    if (!m.Form() || !m.Form()->Form()) return "no form" + said;
    zorv::TDesignedForm* designed = m.Form()->Form();
    if (designed->Bytes() != designed->FileBytes() || (m.Source() && m.Source()->GetModified()))
      return "modified by opening it";
    designed->CheckReadsBack(designed->Bytes());
    if (!m.Save(false, true)) return "save refused" + said;
  } catch (const Exception& e) {
    return e.Message();
  }
  return Slurp(form) == original ? "" : "changed by a save without edits";
}

}  // namespace

TEST_F(LazarusExamples, EveryFormOpensAndASaveWithoutEditsLeavesItByteIdentical) {
  std::vector<std::string> forms;
  if (AllExamples()) {
    forms = FilesUnder(Examples, ".lfm");
  } else {
    for (const std::string& project : Projects()) {
      const fs::path dir = fs::path(project).parent_path();
      if (dir.empty()) {
        // A project of the top folder: the forms beside it, not those of every example.
        for (const auto& entry : fs::directory_iterator(Examples))
          if (entry.is_regular_file() && LowerCase(entry.path().extension().string()) == ".lfm")
            forms.push_back(entry.path().filename().string());
        continue;
      }
      for (const std::string& form : FilesUnder(Examples / dir, ".lfm")) forms.push_back((dir / form).string());
    }
  }
  ASSERT_FALSE(forms.empty());
  const fs::path copy = Scratch.Path() / "forms";
  CopyTree(Examples, copy);
  std::vector<std::string> messages;
  zorv::TIdeOptions options;
  options.OnMessage = [&](const std::string& m) { messages.push_back(m); };
  zorv::TIdeSession session(options);
  std::vector<std::string> failures;
  for (const std::string& form : forms) {
    messages.clear();
    if (std::string problem = OpenAndSaveProblem(session.Ide(), copy / form, messages); !problem.empty())
      failures.push_back(form + ": " + problem);
    session.Ide().CloseAll();
  }
  EXPECT_TRUE(failures.empty()) << failures.size() << " of " << forms.size() << " forms failed:" << Listed(failures);
  std::cout << "[lazarus-examples] " << forms.size() << " forms: " << forms.size() - failures.size()
            << " opened and saved byte-identical without edits\n";
}

TEST_F(LazarusExamples, EveryProjectThatBuildsBeforeARenameBuildsAfterIt) {
  if (OnPath("lazbuild").empty()) GTEST_SKIP() << "lazbuild is not installed (Debian: lcl-utils-2.2, lcl-units-2.2)";
  std::vector<std::string> failures, unbuilt;
  int built = 0, builtAfter = 0, renamedProjects = 0;
  for (const std::string& project : Projects()) {
    const fs::path lpi = CopyOf(project);
    const TBuild before = Lazbuild(lpi);
    if (!before.Ok) {
      unbuilt.push_back(project + ":" + before.Errors);
      continue;
    }
    ++built;
    const CommandRun rename =
        Zorv({"rename", lpi.string(), "--naming-table", Shipped("ZORVIDEx_Nom.xml"), "--save", "--code-references"});
    // An error (a file the project lists that is not there, a form that cannot be read)
    // leaves the rest renamed and saved: the project is built after it all the same.
    if (rename.Code == 2) failures.push_back(project + ": the rename ended with an error: " + rename.Err);
    if (!Has(rename.Out, " 0 module(s) saved") && Has(rename.Out, "module(s) saved")) ++renamedProjects;
    const TBuild after = Lazbuild(lpi);
    if (after.Ok) ++builtAfter;
    else failures.push_back(project + ": no longer builds after the rename:" + after.Errors);
  }
  // The sample is chosen among projects that build; over all of them, those that do not
  // are counted and listed, the rename is not to blame for them.
  if (!AllExamples()) {
    EXPECT_TRUE(unbuilt.empty()) << "sample projects that do not build:" << Listed(unbuilt);
  }
  EXPECT_TRUE(failures.empty()) << failures.size() << " of " << built << " projects failed:" << Listed(failures);
  std::cout << "[lazarus-examples] " << Projects().size() << " projects: " << built << " build before the rename ("
            << renamedProjects << " with files renamed), " << builtAfter << " of them after it\n";
  if (AllExamples() && !unbuilt.empty())
    std::cout << "[lazarus-examples] " << unbuilt.size() << " do not build as shipped:" << Listed(unbuilt) << "\n";
}
