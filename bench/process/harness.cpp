/*
 * Runs the rows of a group in turns, reduces each row's counted runs to medians and a peak, prints
 * them and then the group's ratio lines. Results are kept in fMeasured under "title: label", which
 * is how a ratio finds its rows, so a group must have run before another group's ratio names it.
 * Ratio lines are also gathered in fSummary for the end of the program. Suites enter themselves in
 * a shared list during static initialisation, and the program later runs them with one context.
 */
#include "harness.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>

#include "process_run.h"

namespace zorv_bench {

using TStats = TContext::TStats;

// The reference points into Rows, and adding another row may move the vector's elements, so chain
// Exits at once and don't hold on to it.
TRow& TGroup::Row(std::string label, std::vector<std::string> argv) {
  Rows.push_back(TRow{std::move(label), std::move(argv)});
  return Rows.back();
}

void TGroup::Versus(std::string row, std::string versus, std::string note) {
  Ratios.push_back({std::move(row), std::move(versus), std::move(note), 0});
}

// A work factor above zero is what makes Run print a growth line; Versus stores 0 for a plain
// ratio.
void TGroup::Growth(std::string large, std::string small, double workFactor) {
  Ratios.push_back({std::move(large), std::move(small), "", workFactor});
}

// A plain, case-sensitive substring match: "project of 10" picks the groups of 100 and of 10,000
// forms, but not "project of 1,000 forms".
bool TContext::Wants(const std::string& title) const { return fOnly.empty() || title.find(fOnly) != std::string::npos; }

std::vector<std::string> Cat(const std::vector<std::string>& files) {
  // The "--" ends cat's options, so a path starting with a dash is still read as a file.
  std::vector<std::string> argv{"cat", "--"};
  argv.insert(argv.end(), files.begin(), files.end());
  return argv;
}

namespace {

// Sorts its own copy, so the caller's run order stays. An even count takes the mean of the middle
// two: 4, 1, 3, 2 gives (2 + 3) / 2 = 2.5. No values give 0.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string FirstLine(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// One run of a row; a failure says why (its exit code and the first line of its errors).
std::string RunOnce(const TRow& row, const std::string& errFile, TProcessRun& run) {
  // Each run truncates errFile, so the line quoted on failure comes from this run.
  run = RunProcess(row.Argv, row.Stdout, errFile);
  // Tested before the exit code, so a command that could not be run fails whatever OkExits lists.
  if (!run.Failure.empty()) return run.Failure;
  if (std::find(row.OkExits.begin(), row.OkExits.end(), run.ExitCode) != row.OkExits.end()) return "";
  return "exit " + std::to_string(run.ExitCode) + ": " + FirstLine(errFile);
}

// 0.0123 s prints as "12.3 ms", 2.5 s as "2500 ms".
std::string Milliseconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, seconds < 1 ? "%.1f ms" : "%.0f ms", seconds * 1e3);
  return text;
}

// Takes KiB but prints decimal megabytes: 2000 KiB is 2,048,000 bytes, "2.0 MB".
std::string Megabytes(long kib) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(kib) * 1024 / 1e6);
  return text;
}

}  // namespace

void TContext::Run(const TGroup& group) {
  if (!Wants(group.Title)) return;
  // The command line wins over the group, and the group over five, so there is at least one
  // counted run.
  const int runs = fRuns > 0 ? fRuns : group.Runs > 0 ? group.Runs : 5;
  // Here the group wins over the command line. Zero is a valid choice for a group, hence -1 for
  // unset.
  const int warmups = group.Warmups >= 0 ? group.Warmups : fWarmups;
  // A child's peak memory starts from this program's own (what it held when the child was
  // started): the floor under every peak of the group.
  rusage self{};
  getrusage(RUSAGE_SELF, &self);
  std::printf("== %s%s%s (runs: %d, warm-up: %d; peaks include this program's %s)\n", group.Title.c_str(),
              group.Detail.empty() ? "" : ": ", group.Detail.c_str(), runs, warmups, Megabytes(self.ru_maxrss).c_str());
  std::fflush(stdout);
  // The process id keeps two benchmark programs sharing a data folder from overwriting each
  // other's error text.
  const std::string errFile = fDataDir + "/stderr-" + std::to_string(::getpid()) + ".txt";
  std::vector<std::vector<double>> wall(group.Rows.size()), cpu(group.Rows.size());
  std::vector<long> peak(group.Rows.size(), 0);
  std::vector<std::string> failure(group.Rows.size());
  // Turn by turn: each row once a turn, so the rows of a group meet the same machine.
  for (int turn = 0; turn < warmups + runs; ++turn) {
    for (size_t r = 0; r < group.Rows.size(); ++r) {
      // After one failure, even in a warm-up, the row is not run again and the other rows go on.
      if (!failure[r].empty()) continue;
      TProcessRun run;
      failure[r] = RunOnce(group.Rows[r], errFile, run);
      if (!failure[r].empty() || turn < warmups) continue;
      wall[r].push_back(run.WallSeconds);
      cpu[r].push_back(run.CpuSeconds);
      // Memory keeps the highest counted run, where the times use the median.
      peak[r] = std::max(peak[r], run.PeakKiB);
    }
  }
  std::remove(errFile.c_str());
  std::map<std::string, TStats>& stats = fMeasured;
  size_t width = 0;
  for (const TRow& row : group.Rows) width = std::max(width, row.Label.size());
  for (size_t r = 0; r < group.Rows.size(); ++r) {
    const TRow& row = group.Rows[r];
    TStats& s = stats[group.Title + ": " + row.Label];
    if (!failure[r].empty()) {
      s.Failure = failure[r];
      std::printf("  %-*s  failed: %s\n", static_cast<int>(width), row.Label.c_str(), failure[r].c_str());
      continue;
    }
    s.Wall = Median(wall[r]);
    s.Cpu = Median(cpu[r]);
    s.PeakKiB = peak[r];
    // A row without a failure has at least one counted run, so both iterators can be dereferenced.
    const auto [lo, hi] = std::minmax_element(wall[r].begin(), wall[r].end());
    // Runs of 0.9, 1.0 and 1.2 s give 0.3 / 1.0, a spread of 30%.
    s.Spread = s.Wall > 0 ? (*hi - *lo) / s.Wall : 0;
    std::string memory = Megabytes(s.PeakKiB);
    if (group.InputBytes > 0) {
      char times[32];
      std::snprintf(times, sizeof times, " (%.2fx input)", static_cast<double>(s.PeakKiB) * 1024 / group.InputBytes);
      memory += times;
    }
    std::printf("  %-*s  %10s  spread %4.1f%%  cpu %10s  peak %s\n", static_cast<int>(width), row.Label.c_str(),
                Milliseconds(s.Wall).c_str(), s.Spread * 100, Milliseconds(s.Cpu).c_str(), memory.c_str());
  }
  for (const TGroup::TRatio& ratio : group.Ratios) {
    auto find = [&](const std::string& label) -> const TStats& {
      // The label is tried under this group's title first, then as a full key naming a row of an
      // earlier group.
      if (auto it = stats.find(group.Title + ": " + label); it != stats.end()) return it->second;
      // An unknown label adds a zeroed entry. Inserting into a std::map leaves references valid,
      // so the first lookup's result survives the second.
      return stats[label];
    };
    const TStats& a = find(ratio.Row);
    const TStats& b = find(ratio.Versus);
    char line[512];
    // The versus side's time and peak are divisors below, so zeros end here.
    if (!a.Failure.empty() || !b.Failure.empty() || b.Wall <= 0 || b.PeakKiB <= 0) {
      std::snprintf(line, sizeof line, "%s: %s / %s: no ratio (a row failed, or was not run: see --only)", group.Title.c_str(), ratio.Row.c_str(),
                    ratio.Versus.c_str());
    } else if (ratio.WorkFactor > 0) {
      // Wall time alone decides the verdict. With a factor of 10, 0.2 s growing to 2.2 s is 11x,
      // within 12 and so linear; 2.5 s is 12.5x and is not.
      const double growth = a.Wall / b.Wall;
      std::snprintf(line, sizeof line,
                    "%s: growth %s / %s = %.2fx time (%.2fx CPU time), %.2fx peak memory for %.0fx the work (%s)",
                    group.Title.c_str(), ratio.Row.c_str(), ratio.Versus.c_str(), growth,
                    b.Cpu > 0 ? a.Cpu / b.Cpu : 0.0,
                    static_cast<double>(a.PeakKiB) / static_cast<double>(b.PeakKiB), ratio.WorkFactor,
                    growth <= 1.2 * ratio.WorkFactor ? "linear" : "NOT linear");
    } else {
      std::snprintf(line, sizeof line, "%s: %s = %.2fx %s in time (%.2fx in CPU time), %.2fx in peak memory%s%s",
                    group.Title.c_str(), ratio.Row.c_str(), a.Wall / b.Wall, ratio.Versus.c_str(),
                    b.Cpu > 0 ? a.Cpu / b.Cpu : 0.0,
                    static_cast<double>(a.PeakKiB) / static_cast<double>(b.PeakKiB), ratio.Note.empty() ? "" : " - ",
                    ratio.Note.c_str());
    }
    std::printf("  -> %s\n", line);
    fSummary.push_back(line);
  }
  std::fflush(stdout);
}

// The list is built on the first call, so suites can register from any file's static initialisers,
// whatever order those run in.
std::vector<TSuiteEntry>& Suites() {
  static std::vector<TSuiteEntry> suites;
  return suites;
}

// Returns a value so that ZORV_BENCH_SUITE can call it as the initialiser of a static. The name
// pointer is stored as it is and must stay valid; the macro passes a literal.
bool RegisterSuite(const char* name, TSuite suite) {
  Suites().push_back({name, suite});
  return true;
}

}  // namespace zorv_bench
