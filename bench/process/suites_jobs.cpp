// The batch commands over the generated project of 10,000 forms with --jobs 1 and with
// 2, 4 and 8 workers (each worker count at least 0.7 times as many times faster), and
// their peak memory at 1,000 and 10,000 forms (flat: the largest group's, at most 200 MB).
#include <string>
#include <vector>

#include "fixtures.h"
#include "harness.h"

namespace {

using zorv_bench::TContext;
using zorv_bench::TGroup;

const std::vector<std::string> kCommands{"close-datasets", "rename"};
// The 1 has to stay in the list: its row is the baseline that the rows for 2, 4 and 8 workers are
// compared with.
const std::vector<int> kJobs{1, 2, 4, 8};

// The text is both a row's label and the name by which Versus refers to that row, so rows and
// comparisons must build it from the same arguments.
std::string Row(const std::string& command, int jobs) {
  return "zorv " + command + " --dry-run --jobs " + std::to_string(jobs);
}

ZORV_BENCH_SUITE(jobs_1_workers) {
  const std::string title = "--jobs over 10,000 forms";
  // Checked before the project is requested, so a group that isn't wanted doesn't cost generating
  // 10,000 forms.
  if (!ctx.Wants(title)) return;
  const zorv_bench::TProject project = zorv_bench::GeneratedProject(ctx.DataDir(), 10000);
  TGroup group(title, "52 components a form; the workers' peak memory is the largest process's");
  group.Runs = 3;
  for (const std::string& command : kCommands)
    for (int jobs : kJobs)
      group.Row(Row(command, jobs), {ctx.Zorv(), command, "--dry-run", "--jobs", std::to_string(jobs), project.Dpr})
          .Exits({0, 1});
  // The limit is 1 / (0.7 * jobs), cut to four characters rather than rounded: 2 workers give
  // 0.71, 4 give 0.35 (from 0.357) and 8 give 0.17 (from 0.178).
  for (const std::string& command : kCommands)
    for (int jobs : kJobs)
      if (jobs > 1)
        group.Versus(Row(command, jobs), Row(command, 1),
                     "time at most " + std::to_string(1 / (0.7 * jobs)).substr(0, 4) + " on " + std::to_string(jobs) +
                         " free cores");
  ctx.Run(group);
}

ZORV_BENCH_SUITE(jobs_2_memory) {
  const std::string title = "--jobs 1 memory from 1,000 to 10,000 forms";
  if (!ctx.Wants(title)) return;
  TGroup group(title, "peak memory of the whole run (wait4's ru_maxrss: the largest of the process and its workers)");
  group.Runs = 1;
  for (int forms : {1000, 10000}) {
    const zorv_bench::TProject project = zorv_bench::GeneratedProject(ctx.DataDir(), forms);
    // Row gives the same label for both sizes, so the form count is appended to tell them apart;
    // the comparisons below must spell that suffix identically, without a thousands comma.
    for (const std::string& command : kCommands)
      group.Row(Row(command, 1) + " (" + std::to_string(forms) + " forms)",
                {ctx.Zorv(), command, "--dry-run", "--jobs", "1", project.Dpr})
          .Exits({0, 1});
  }
  for (const std::string& command : kCommands)
    group.Versus(Row(command, 1) + " (10000 forms)", Row(command, 1) + " (1000 forms)",
                 "memory flat (about 1.0), at most 200 MB");
  ctx.Run(group);
}

}  // namespace
