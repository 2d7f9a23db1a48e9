// Opening forms: a form with many controls must load in time linear in their number
// (10x the controls within about 12x the time): each parent aligns its children once
// after loading, not once for every child that loads.
#include <benchmark/benchmark.h>

#include <string>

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

}  // namespace

BENCHMARK_MAIN();
