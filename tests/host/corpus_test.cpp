// Every real form of the shared corpus (ZORV_CORPUS, a folder with fpc-verdicts.tsv and
// the forms it lists) that Free Pascal's converter accepts opens in the designer with no
// catalogue of its own, and a save without edits leaves its file byte-identical. A binary
// form also comes back whole from the binary writer, and takes an edit that is saved (as
// binary, read back) and its undo, which gives the file's bytes again. Skipped with a
// message when the folder is not there.
//
// The code bases of fpc-verdicts-more.tsv hold their units and projects beside their
// forms: each accepted form opens with its unit (its ancestors and frames read from their
// own units), alone and with every other form of its code base in one session, as
// `zorv rename $(git ls-files '*.dfm')` opens them; either way it is not modified once
// open and a save without edits leaves every file as it was.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "host_fixture.h"
#include "host/ide/designed_form.h"
#include "tests/support/zorv_command.h"
#include "vcl/dfm_binary.h"
#include "vcl/dfm_encoding.h"
#include "vcl/dfm_reader.h"
#include "rtl/text.h"

using namespace zorv;
using namespace zorv_test;

namespace {

fs::path CorpusFolder() {
  if (const char* env = std::getenv("ZORV_CORPUS"); env && *env) return env;
  return ZORV_CORPUS;
}

struct CorpusForm {
  std::string Path;  // relative to the corpus folder
  bool Binary = false;
};

// The forms the converter accepts, from a verdicts file: "OK<TAB>kind<TAB>path"; only
// those under the folder under when one is given.
std::vector<CorpusForm> AcceptedForms(const fs::path& verdicts, const std::string& under = "") {
  std::vector<CorpusForm> forms;
  std::ifstream in(verdicts);
  std::string line;
  while (std::getline(in, line)) {
    size_t a = line.find('\t');
    size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
    if (b == std::string::npos || line.compare(0, a, "OK") != 0) continue;
    if (!under.empty() && line.compare(b + 1, under.size() + 1, under + "/") != 0) continue;
    forms.push_back({line.substr(b + 1), line.compare(a + 1, b - a - 1, "res") == 0});
  }
  return forms;
}

// A binary form, unchanged, written whole by the binary writer gives its bytes; the root's
// Tag changed is saved as binary and reads back, and put back gives the file's bytes again.
std::string EditAndUndo(TModule& m, const std::string& original, const std::string& path) {
  if (WriteBinaryDfm(ParseBinaryDfm(original)) != original) return "the binary writer changed it";
  TComponent* root = m.Form()->Form()->Root();
  const int tag = root->Tag();
  root->SetTag(tag + 4321);
  m.Form()->MarkModified();
  if (!m.Save(false, true)) return "an edit's save was refused";
  TDfmSyntax saved = ParseBinaryDfm(Slurp(path));
  const TDfmProperty* written = saved.Root->FindProperty("Tag");
  if (!written || written->Value.Int != tag + 4321) return "the edit did not read back";
  root->SetTag(tag);
  m.Form()->MarkModified();
  if (!m.Save(false, true)) return "the undo's save was refused";
  return Slurp(path) == original ? "" : "the undo did not give the file's bytes again";
}

}  // namespace

TEST(Corpus, EveryAcceptedFormOpensAndASaveWithoutEditsLeavesItByteIdentical) {
  fs::path folder = CorpusFolder();
  if (!fs::exists(folder / "fpc-verdicts.tsv")) GTEST_SKIP() << "no form corpus at " << folder << " (set ZORV_CORPUS)";
  std::vector<CorpusForm> forms = AcceptedForms(folder / "fpc-verdicts.tsv");
  ASSERT_FALSE(forms.empty());
  ProjectCopy project(fs::path(ZORV_FIXTURES) / "dfm" / "real");  // only a scratch folder here
  std::vector<std::string> messages;
  TIdeOptions options;
  options.OnMessage = [&](const std::string& m) { messages.push_back(m); };
  TIdeSession session(options);
  std::vector<std::string> failures;
  int opened = 0, identical = 0, edited = 0;
  for (size_t i = 0; i < forms.size(); ++i) {
    const CorpusForm& form = forms[i];
    // Each in a folder of its own, under its own name (the root's class may be its unit's).
    fs::path dir = project.Dir / std::to_string(i);
    fs::create_directory(dir);
    fs::path copy = dir / fs::path(form.Path).filename();
    fs::copy_file(folder / form.Path, copy);
    fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write);
    std::string original = Slurp(copy);
    messages.clear();
    try {
      TModule& m = session.Ide().Open(copy.string());
      if (!m.Form()) {
        failures.push_back(form.Path + ": no form: " + (messages.empty() ? "" : messages.back()));
        m.Close();
        continue;
      }
      ++opened;
      // What a save checks before it writes holds for every real form as read.
      TDesignedForm* designed = m.Form()->Form();
      designed->CheckReadsBack(designed->Bytes());
      bool saved = m.Save(false, true);
      std::string after = Slurp(copy);
      if (saved && after == original)
        ++identical;
      else
        failures.push_back(form.Path + (saved ? ": changed by a save without edits" : ": save refused: ") +
                           (messages.empty() ? "" : messages.back()));
      if (form.Binary) {
        if (std::string problem = EditAndUndo(m, original, copy.string()); !problem.empty())
          failures.push_back(form.Path + ": " + problem);
        else
          ++edited;
      }
      m.Close();
    } catch (const Exception& e) {
      failures.push_back(form.Path + ": " + e.Message());
    }
  }
  std::string listed;
  for (size_t i = 0; i < failures.size() && i < 30; ++i) listed += "\n  " + failures[i];
  EXPECT_TRUE(failures.empty()) << failures.size() << " of " << forms.size() << " forms failed (" << opened
                                << " opened, " << identical << " byte-identical after a save):" << listed;
  std::cout << "[corpus] " << forms.size() << " forms: " << opened << " opened, " << identical
            << " byte-identical after a save without edits; " << edited << " binary forms edited, saved and undone\n";
}

TEST(Corpus, TheFormsOfACyrillicCodeBaseReadAsWindows1251AndOfAWesternOneAsWindows1252) {
  const fs::path folder = CorpusFolder();
  if (!fs::exists(folder / "gedemin")) GTEST_SKIP() << "no gedemin folder in the corpus at " << folder;
  const int saved = DfmDefaultCodePage();
  SetDfmDefaultCodePage(0);
  // Its only 8-bit text is " и ": one letter, which reads as well in Windows-1252.
  const std::set<std::string> oneLetter = {"gedemin/Gedemin/Inventory/frFieldValuesLine_unit.dfm"};
  for (const auto& [base, codePage] : {std::pair<std::string, int>{"gedemin", 1251}, {"delphiforfun", 1252}}) {
    for (const auto& entry : fs::recursive_directory_iterator(folder / base)) {
      if (!entry.is_regular_file() || LowerCase(entry.path().extension().string()) != ".dfm") continue;
      const std::string path = fs::relative(entry.path(), folder).string();
      std::optional<TDfmCodePageChoice> choice;
      try {
        choice = LoadDfmSyntax(Slurp(entry.path()), path).CodePageChoice;
      } catch (const Exception&) {
        continue;  // a form no reader takes; the test above covers those the converter accepts
      }
      if (!choice || oneLetter.count(path)) continue;
      EXPECT_EQ(choice->CodePage, codePage) << path << ": " << DescribeDfmCodePage(*choice);
    }
  }
  SetDfmDefaultCodePage(saved);
}

namespace {

// Under the sanitizers a form is many times slower to open: there one form in eight is
// opened alone, and one in two of a code base together (a session still of hundreds).
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kAloneEvery = 8;
constexpr size_t kTogetherEvery = 2;
#else
constexpr size_t kAloneEvery = 1;
constexpr size_t kTogetherEvery = 1;
#endif

// A code base copied whole into a scratch folder, its forms opened from there.
struct CodeBase : ::testing::TestWithParam<const char*> {
  void SetUp() override {
    Corpus = CorpusFolder();
    if (!fs::exists(Corpus / "fpc-verdicts-more.tsv")) GTEST_SKIP() << "no code bases at " << Corpus;
    Forms = AcceptedForms(Corpus / "fpc-verdicts-more.tsv", GetParam());
    ASSERT_FALSE(Forms.empty()) << GetParam();
    fs::copy(Corpus / GetParam(), Scratch.Path() / GetParam(), fs::copy_options::recursive);
    for (const auto& entry : fs::recursive_directory_iterator(Scratch.Path()))
      fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
  }
  fs::path Copy(const CorpusForm& form) const { return Scratch.Path() / form.Path; }

  // What is wrong with the form open in m, or empty: it was not read, it is modified right
  // after opening, or a save without edits was refused or changed a file.
  std::string Problem(TModule& m, const CorpusForm& form, const std::vector<std::string>& messages) {
    const std::string said = messages.empty() ? "" : ": " + messages.back();
    if (!m.Form() || !m.Form()->Form()) return "no form" + said;
    try {
      TDesignedForm* designed = m.Form()->Form();
      const std::string bytes = designed->Bytes();
      if (bytes != designed->FileBytes() || (m.Source() && m.Source()->GetModified()))
        return "modified right after opening";
      designed->CheckReadsBack(bytes);
      if (!m.Save(false, true)) return "save refused" + said;
    } catch (const Exception& e) {
      return e.Message();
    }
    if (Slurp(Copy(form)) != Slurp(Corpus / form.Path)) return "changed by a save without edits";
    return {};
  }

  fs::path Corpus;
  std::vector<CorpusForm> Forms;
  TempFolder Scratch{"zorv-codebase"};
};

INSTANTIATE_TEST_SUITE_P(More, CodeBase, ::testing::Values("gedemin", "delphiforfun", "masteringdelphi7"),
                         [](const auto& info) { return std::string(info.param); });

std::string Listed(const std::vector<std::string>& failures) {
  std::string listed;
  for (size_t i = 0; i < failures.size() && i < 30; ++i) listed += "\n  " + failures[i];
  return listed;
}

}  // namespace

TEST_P(CodeBase, EveryAcceptedFormOpensWithItsUnitAloneAndASaveWithoutEditsChangesNothing) {
  std::vector<std::string> messages;
  TIdeOptions options;
  options.OnMessage = [&](const std::string& m) { messages.push_back(m); };
  TIdeSession session(options);
  std::vector<std::string> failures;
  size_t tried = 0;
  for (size_t i = 0; i < Forms.size(); i += kAloneEvery, ++tried) {
    const CorpusForm& form = Forms[i];
    messages.clear();
    try {
      TModule& m = session.Ide().Open(Copy(form).string());
      std::string problem = Problem(m, form, messages);
      if (problem.empty() && form.Binary) problem = EditAndUndo(m, Slurp(Corpus / form.Path), Copy(form).string());
      if (!problem.empty()) failures.push_back(form.Path + ": " + problem);
    } catch (const Exception& e) {
      failures.push_back(form.Path + ": " + e.Message());
    }
    session.Ide().CloseAll();
  }
  EXPECT_TRUE(failures.empty()) << failures.size() << " of " << tried << " forms failed:" << Listed(failures);
  std::cout << "[corpus] " << GetParam() << ": " << tried - failures.size() << " of " << tried
            << " forms opened alone with their units and saved unchanged\n";
}

// All in one session, as one call of a command given every form of the code base opens them.
TEST_P(CodeBase, AllAcceptedFormsOpenTogetherAndASaveWithoutEditsChangesNothing) {
  std::vector<std::string> messages;
  TIdeOptions options;
  options.OnMessage = [&](const std::string& m) { messages.push_back(m); };
  TIdeSession session(options);
  std::vector<std::string> failures;
  std::vector<TModule*> opened(Forms.size(), nullptr);
  size_t tried = 0;
  for (size_t i = 0; i < Forms.size(); i += kTogetherEvery, ++tried) {
    messages.clear();
    try {
      opened[i] = &session.Ide().Open(Copy(Forms[i]).string());
      if (!opened[i]->Form())
        failures.push_back(Forms[i].Path + ": no form" + (messages.empty() ? "" : ": " + messages.back()));
    } catch (const Exception& e) {
      failures.push_back(Forms[i].Path + ": " + e.Message());
    }
  }
  messages.clear();
  for (size_t i = 0; i < Forms.size(); ++i)
    if (opened[i] && opened[i]->Form())
      if (std::string problem = Problem(*opened[i], Forms[i], messages); !problem.empty())
        failures.push_back(Forms[i].Path + ": " + problem);
  EXPECT_TRUE(failures.empty()) << failures.size() << " of " << tried
                                << " forms failed opened together:" << Listed(failures);
  std::cout << "[corpus] " << GetParam() << ": " << tried - failures.size() << " of " << tried
            << " forms opened in one session and saved unchanged\n";
}

namespace {

// Under the sanitizers one form in this many is renamed.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kRenameEvery = 5;
#else
constexpr size_t kRenameEvery = 1;
#endif

void CollectNames(const TDfmObject& obj, std::set<std::string>& names) {
  if (!obj.Name.empty()) names.insert(UpperCase(obj.Name));
  for (const auto& child : obj.Children) CollectNames(*child, names);
}

bool IsEventName(const std::string& property) {
  size_t dot = property.rfind('.');
  std::string last = dot == std::string::npos ? property : property.substr(dot + 1);
  return last.size() > 2 && last[0] == 'O' && last[1] == 'n' && last[2] >= 'A' && last[2] <= 'Z';
}

// The property values of a saved form that name a component the rename took away: a
// plain name, ROOT.NAME, or NAME.INNER (a renamed frame's component), in collection items
// too; only ROOT.NAME when the names are another form's (root the name of that form).
void DanglingReferences(const TDfmObject& obj, const std::string& root, const std::set<std::string>& gone,
                        std::vector<std::string>& out, bool otherForm = false) {
  std::function<void(const std::string&, const TDfmValue&)> check = [&](const std::string& name, const TDfmValue& v) {
    if (v.Kind == TDfmValueKind::Identifier && !IsEventName(name)) {
      std::string text = UpperCase(v.Text);
      size_t dot = text.find('.');
      std::string head = text.substr(0, dot);
      bool dangling = !otherForm && gone.count(head) != 0;
      if (dot != std::string::npos && head == UpperCase(root)) {
        size_t next = text.find('.', dot + 1);
        dangling = gone.count(text.substr(dot + 1, next == std::string::npos ? next : next - dot - 1)) != 0;
      }
      if (dangling) out.push_back(obj.Name + "." + name + " = " + v.Text);
    }
    for (const TDfmValue& e : v.Elements) check(name, e);
    for (const TDfmItem& item : v.Items)
      for (const TDfmProperty& p : item.Properties) check(name + "[]." + p.Name, p.Value);
  };
  for (const TDfmProperty& p : obj.Properties) check(p.Name, p.Value);
  for (const auto& child : obj.Children) DanglingReferences(*child, root, gone, out, otherForm);
}

}  // namespace

// zorv rename --save on each accepted form of every code base of the corpus, alone in its
// folder: no property of what it saved names a component that the rename took away, on
// the component itself, a sub-object or a collection item, declared by a class or not.
// Under the sanitizers a sample of the forms is renamed (the whole corpus in other builds).
TEST(Corpus, ARenamedAndSavedFormNamesNoComponentThatIsGone) {
  fs::path folder = CorpusFolder();
  if (!fs::exists(folder / "fpc-verdicts.tsv")) GTEST_SKIP() << "no form corpus at " << folder << " (set ZORV_CORPUS)";
  std::vector<CorpusForm> forms = AcceptedForms(folder / "fpc-verdicts.tsv");
  std::vector<CorpusForm> more = AcceptedForms(folder / "fpc-verdicts-more.tsv");
  forms.insert(forms.end(), more.begin(), more.end());
  ASSERT_FALSE(forms.empty());
  ProjectCopy project(fs::path(ZORV_FIXTURES) / "dfm" / "real");  // only a scratch folder here
  std::vector<std::string> failures;
  int renamed = 0, saved = 0, dangling = 0, danglingLines = 0;
  for (size_t i = 0; i < forms.size(); i += kRenameEvery) {
    const CorpusForm& form = forms[i];
    fs::path dir = project.Dir / std::to_string(i);
    fs::create_directory(dir);
    fs::path copy = dir / fs::path(form.Path).filename();
    fs::copy_file(folder / form.Path, copy);
    fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write);
    const std::string original = Slurp(copy);
    const CommandRun run = Zorv({"rename", copy.string(), "--save"});
    ++renamed;
    const std::string after = Slurp(copy);
    fs::remove_all(dir);
    if (after == original) continue;
    ++saved;
    try {
      TDfmSyntax before = LoadDfmSyntax(original, form.Path), now = LoadDfmSyntax(after, form.Path);
      std::set<std::string> was, is, gone;
      CollectNames(*before.Root, was);
      CollectNames(*now.Root, is);
      std::set_difference(was.begin(), was.end(), is.begin(), is.end(), std::inserter(gone, gone.end()));
      std::vector<std::string> found;
      DanglingReferences(*now.Root, now.Root->Name, gone, found);
      if (found.empty()) continue;
      ++dangling;
      danglingLines += static_cast<int>(found.size());
      failures.push_back(form.Path + ": " + found.front() +
                         (found.size() > 1 ? " (and " + std::to_string(found.size() - 1) + " more)" : ""));
    } catch (const Exception& e) {
      failures.push_back(form.Path + ": the saved form does not read: " + e.Message());
    }
  }
  std::string listed;
  for (size_t i = 0; i < failures.size() && i < 30; ++i) listed += "\n  " + failures[i];
  EXPECT_TRUE(failures.empty()) << failures.size() << " of " << saved << " saved forms failed:" << listed;
  std::cout << "[corpus] " << renamed << " forms renamed, " << saved << " saved; " << dangling
            << " name a component that is gone (" << danglingLines << " property values)\n";
}

namespace {

// The gone names of a form file's components, before and after (upper case), and its root's name.
struct RenamedForm {
  std::string Root;
  std::set<std::string> Gone;
  std::unique_ptr<TDfmObject> Saved;
};

}  // namespace

// zorv rename --save on each project (.dpr) of the small-program code bases, its units and
// forms with it: no form of its folder names a component that is gone, by a plain name or
// as FORM.NAME of another of its forms (references between forms, descendants following
// their ancestors' renames).
TEST_P(CodeBase, ARenamedProjectNamesNoComponentThatIsGone) {
  if (std::string(GetParam()) == "gedemin") GTEST_SKIP() << "its projects take units from many folders; its forms are renamed one by one above";
  std::vector<fs::path> projects;
  for (const auto& entry : fs::recursive_directory_iterator(Scratch.Path()))
    if (entry.is_regular_file() && LowerCase(entry.path().extension().string()) == ".dpr") projects.push_back(entry.path());
  std::sort(projects.begin(), projects.end());
  ASSERT_FALSE(projects.empty());
  std::vector<std::string> failures;
  int renamed = 0, saved = 0;
  for (size_t i = 0; i < projects.size(); i += kRenameEvery) {
    const fs::path dir = projects[i].parent_path();
    std::map<fs::path, std::string> before;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.is_regular_file() && LowerCase(entry.path().extension().string()) == ".dfm")
        before[entry.path()] = Slurp(entry.path());
    Zorv({"rename", projects[i].string(), "--save"});
    ++renamed;
    std::map<std::string, RenamedForm> forms;  // by file
    std::map<std::string, std::set<std::string>> goneByRoot;
    for (const auto& [file, bytes] : before) {
      const std::string after = Slurp(file);
      if (after == bytes) continue;
      ++saved;
      try {
        TDfmSyntax was = LoadDfmSyntax(bytes, file.string()), now = LoadDfmSyntax(after, file.string());
        std::set<std::string> had, has;
        CollectNames(*was.Root, had);
        CollectNames(*now.Root, has);
        RenamedForm& form = forms[file.string()];
        form.Root = now.Root->Name;
        std::set_difference(had.begin(), had.end(), has.begin(), has.end(), std::inserter(form.Gone, form.Gone.end()));
        goneByRoot[UpperCase(form.Root)].insert(form.Gone.begin(), form.Gone.end());
        form.Saved = std::move(now.Root);
      } catch (const Exception& e) {
        failures.push_back(file.string() + ": the saved form does not read: " + e.Message());
      }
    }
    // Every form of the folder, changed or not, may refer into a changed one.
    for (const auto& [file, bytes] : before) {
      std::unique_ptr<TDfmObject> root;
      std::set<std::string> own;
      if (auto it = forms.find(file.string()); it != forms.end()) {
        root = std::move(it->second.Saved);
        own = it->second.Gone;
      } else {
        try {
          root = LoadDfmSyntax(bytes, file.string()).Root;
        } catch (const Exception&) {
          continue;
        }
      }
      if (!root) continue;
      std::vector<std::string> found;
      DanglingReferences(*root, root->Name, own, found);
      for (const auto& [module, gone] : goneByRoot)
        if (module != UpperCase(root->Name)) DanglingReferences(*root, module, gone, found, true);
      if (!found.empty())
        failures.push_back(fs::relative(file, Scratch.Path()).string() + ": " + found.front() +
                           (found.size() > 1 ? " (and " + std::to_string(found.size() - 1) + " more)" : ""));
    }
  }
  EXPECT_TRUE(failures.empty()) << failures.size() << " forms name a component that is gone:" << Listed(failures);
  std::cout << "[corpus] " << GetParam() << ": " << renamed << " projects renamed, " << saved << " forms saved\n";
}
