// Printing file names: the batch commands show each form's file relative to the working
// folder. A name resolves its folder once, so printing costs about the same per name for
// 1,000 names as for 10,000, and little beyond the file's own lstat.
//
// Compare the medians: BM_ShownFileName/10000 against /1000, within a factor of 12.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "bench/bench_files.h"
#include "host/commands/form_batch.h"

namespace {

void BM_ShownFileName(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  zorv_bench::BenchFile root("zorv_bench_names", "");
  // Ten folders deep under the working folder, as a project's forms sit.
  std::filesystem::path folder = std::filesystem::path(root.Path) / "a/b/c/d/e/f/g/h/i/j";
  std::filesystem::create_directories(folder);
  std::vector<std::string> names;
  for (int i = 0; i < 100; ++i) {
    names.push_back((folder / ("Unit" + std::to_string(i) + ".dfm")).string());
    std::ofstream(names.back()) << "object F: TForm\nend\n";
  }
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(root.Path);
  for (auto _ : state)
    for (int i = 0; i < files; ++i) benchmark::DoNotOptimize(zorv::ShownFileName(names[static_cast<size_t>(i) % 100]));
  std::filesystem::current_path(previous);
  std::error_code ignored;
  std::filesystem::remove_all(root.Path, ignored);
}
BENCHMARK(BM_ShownFileName)
    ->Arg(1000)
    ->Arg(10000)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
