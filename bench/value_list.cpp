// The value list editor as the naming summary fills it: the proposals go in together at
// the current row of a list with unique keys. The check for a key already listed goes
// through an index of the keys and the rows below move once, so filling a list of 20,000
// rows costs about ten times one of 2,000, not a hundred.
//
// Compare the medians: BM_InsertUniqueRows/20000 against /2000, within a factor of 12.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "headless/headless.h"
#include "vcl/valedit.h"

namespace {

void BM_InsertUniqueRows(benchmark::State& state) {
  THeadlessWidgetSet widgets;
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    TValueListEditor list(nullptr);
    list.SetKeyOptions(keyDelete | keyUnique);
    std::vector<std::pair<std::string, std::string>> proposals;
    for (int i = 0; i < rows; ++i) proposals.emplace_back("Button" + std::to_string(i), "btn_Button" + std::to_string(i));
    list.InsertRows(proposals, false);
    benchmark::DoNotOptimize(list.RowCount());
  }
}
BENCHMARK(BM_InsertUniqueRows)
    ->Arg(2000)
    ->Arg(20000)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
