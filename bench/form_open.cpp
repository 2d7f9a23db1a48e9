// Opening forms: a form with many controls must load in time linear in their number
// (10x the controls within about 12x the time): each parent aligns its children once
// after loading, not once for every child that loads. And real forms: the parser's speed
// and opening each form in the designer, over the shared corpus.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/ide/ide.h"
#include "host/ide/modules.h"
#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "vcl/dfm_parser.h"
#include "vcl/dfm_reader.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

namespace {

// A form of n labels on a panel aligned to the client area, a few of them aligned too.
std::string ManyControls(int64_t n) {
  std::string text = "object Form1: TForm\r\n  Width = 800\r\n  Height = 600\r\n"
                     "  object Panel1: TPanel\r\n    Align = alClient\r\n";
  for (int64_t i = 0; i < n; ++i) {
    std::string k = std::to_string(i);
    text += "    object Label" + k + ": TLabel\r\n      Left = " + std::to_string(i % 700) + "\r\n      Top = " +
            std::to_string(i % 500) + "\r\n      Caption = 'Label " + k + "'\r\n";
    if (i % 100 == 0) text += "      Align = alTop\r\n";
    text += "    end\r\n";
  }
  return text + "  end\r\nend\r\n";
}

void BM_LoadManyControls(benchmark::State& state) {
  const std::string text = ManyControls(state.range(0));
  for (auto _ : state) {
    TForm form(nullptr, CreateNewForm);
    TDfmReadOptions options;
    options.FileName = "Many.dfm";
    ReadDfm(std::string_view(text), &form, options);
    benchmark::DoNotOptimize(form.ComponentCount());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadManyControls)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);


// ---- The shared corpus of real forms -----------------------------------------------
// ZORV_CORPUS (a folder with fpc-verdicts.tsv and the forms it lists), else the corpus
// beside the sources. Targets: the parser reads at least 300 MB/s; opening every form in
// the designer is at least as fast as the reference converter reading the same files
// (Free Pascal's ObjectTextToBinary: bench/reference/text_to_binary.pas, which ./dev bench
// builds and runs after this program, printing its time beside these rows).

std::filesystem::path CorpusFolder() {
  if (const char* env = std::getenv("ZORV_CORPUS"); env && *env) return env;
  return ZORV_CORPUS;
}

// The text forms the reference converter accepts, by path.
const std::vector<std::string>& CorpusForms() {
  static const std::vector<std::string> forms = [] {
    std::vector<std::string> out;
    std::ifstream in(CorpusFolder() / "fpc-verdicts.tsv");
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("OK\ttext\t", 0) == 0) out.push_back((CorpusFolder() / line.substr(8)).string());
    return out;
  }();
  return forms;
}

const std::vector<std::string>& CorpusBytes() {
  static const std::vector<std::string> bytes = [] {
    std::vector<std::string> out;
    for (const std::string& path : CorpusForms()) out.push_back(ReadFileBytes(path));
    return out;
  }();
  return bytes;
}

int64_t CorpusSize() {
  int64_t total = 0;
  for (const std::string& b : CorpusBytes()) total += static_cast<int64_t>(b.size());
  return total;
}

void BM_ParseCorpus(benchmark::State& state) {
  if (CorpusBytes().empty()) return state.SkipWithError("no form corpus (set ZORV_CORPUS)");
  for (auto _ : state)
    for (const std::string& b : CorpusBytes()) benchmark::DoNotOptimize(ParseDfm(b, "corpus.dfm").Root.get());
  state.SetBytesProcessed(state.iterations() * CorpusSize());
  state.counters["forms"] = static_cast<double>(CorpusBytes().size());
}
BENCHMARK(BM_ParseCorpus)->Unit(benchmark::kMillisecond);

void BM_OpenCorpusInDesigner(benchmark::State& state) {
  if (CorpusForms().empty()) return state.SkipWithError("no form corpus (set ZORV_CORPUS)");
  int failed = 0;
  for (auto _ : state) {
    zorv::TIdeSession session{zorv::TIdeOptions{}};
    for (const std::string& path : CorpusForms()) {
      try {
        zorv::TModule& m = session.Ide().Open(path);
        if (!m.Form()) ++failed;
        m.Close();
      } catch (const Exception&) {
        ++failed;
      }
    }
  }
  state.SetBytesProcessed(state.iterations() * CorpusSize());
  state.counters["failed"] = failed;
}
BENCHMARK(BM_OpenCorpusInDesigner)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
