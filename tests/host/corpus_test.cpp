// Every real form of the shared corpus (ZORV_CORPUS, a folder with fpc-verdicts.tsv and
// the forms it lists) that Free Pascal's converter accepts opens in the designer with no
// catalogue of its own, and a save without edits leaves its file byte-identical. Skipped
// with a message when the folder is not there.
#include <cstdlib>
#include <fstream>

#include "host_fixture.h"
#include "host/designed_form.h"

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

// The forms the converter accepts, from the verdicts file: "OK<TAB>kind<TAB>path".
std::vector<CorpusForm> AcceptedForms(const fs::path& folder) {
  std::vector<CorpusForm> forms;
  std::ifstream in(folder / "fpc-verdicts.tsv");
  std::string line;
  while (std::getline(in, line)) {
    size_t a = line.find('\t');
    size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
    if (b == std::string::npos || line.compare(0, a, "OK") != 0) continue;
    forms.push_back({line.substr(b + 1), line.compare(a + 1, b - a - 1, "res") == 0});
  }
  return forms;
}

}  // namespace

TEST(Corpus, EveryAcceptedFormOpensAndASaveWithoutEditsLeavesItByteIdentical) {
  fs::path folder = CorpusFolder();
  if (!fs::exists(folder / "fpc-verdicts.tsv")) GTEST_SKIP() << "no form corpus at " << folder << " (set ZORV_CORPUS)";
  std::vector<CorpusForm> forms = AcceptedForms(folder);
  ASSERT_FALSE(forms.empty());
  ProjectCopy project(fs::path(ZORV_FIXTURES) / "dfm" / "real");  // only a scratch folder here
  std::vector<std::string> messages;
  TIdeOptions options;
  options.OnMessage = [&](const std::string& m) { messages.push_back(m); };
  TIdeSession session(options);
  std::vector<std::string> failures;
  int opened = 0, identical = 0;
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
      if (!form.Binary) m.Form()->Form()->CheckReadsBack(m.Form()->Form()->Bytes());
      bool saved = m.Save(false, true);
      std::string after = Slurp(copy);
      if (saved && after == original)
        ++identical;
      else
        failures.push_back(form.Path + (saved ? ": changed by a save without edits" : ": save refused: ") +
                           (messages.empty() ? "" : messages.back()));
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
            << " byte-identical after a save without edits\n";
}
