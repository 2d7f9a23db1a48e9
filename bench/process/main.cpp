// zorv_bench: the whole-process benchmarks (bench/process/harness.h). ./dev bench runs it
// after the in-process ones, with the reference converter it built.
//   zorv_bench [--runs N] [--warmup N] [--only TEXT] [--data DIR] [--converter FILE]
//              [--corpus DIR] [--zorv FILE]
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "harness.h"

namespace fs = std::filesystem;

namespace {

// Returns the exit code 2, so main can return the call itself; 1 is left for a suite that threw.
int Usage() {
  std::fprintf(
      stderr,
      "usage: zorv_bench [--runs N] [--warmup N] [--only TEXT] [--data DIR] [--converter FILE]\n"
      "                  [--corpus DIR] [--zorv FILE]\n"
      "  --runs N        runs counted a row (default: 5, 3 for the largest fixtures)\n"
      "  --warmup N      runs before those, not counted (default 1)\n"
      "  --only TEXT     only the groups whose title holds TEXT\n"
      "  --data DIR      where the fixtures are generated and kept (default: bench-data beside this program)\n"
      "  --converter F   Free Pascal's converter (bench/reference/text_to_binary.pas built); no peer rows without\n"
      "  --corpus DIR    a folder of real forms with fpc-verdicts.tsv (default: the one built with)\n"
      "  --zorv FILE     the zorv measured (default: the one beside this program)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  zorv_bench::TContext ctx;
  // Resolves the running binary through Linux's /proc, so the default paths don't depend on the
  // working directory.
  const fs::path self = fs::canonical("/proc/self/exe").parent_path();
  ctx.fZorv = (self / "zorv").string();
  ctx.fPacketWalk = (self / "zorv_bench_packet_walk").string();
  ctx.fDataDir = (self.parent_path() / "bench-data").string();
  ctx.fCorpus = ZORV_CORPUS;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Each option takes a value, so a last argument standing alone ends in the usage text,
    // "--help" included.
    if (i + 1 >= argc) return Usage();
    const std::string value = argv[++i];
    // atoi yields 0 for text that is no number, and that is raised to 1. So fRuns stays 0, meaning
    // each group's own count, only when the option is absent.
    if (arg == "--runs") ctx.fRuns = std::max(1, std::atoi(value.c_str()));
    else if (arg == "--warmup") ctx.fWarmups = std::max(0, std::atoi(value.c_str()));
    else if (arg == "--only") ctx.fOnly = value;
    else if (arg == "--data") ctx.fDataDir = value;
    else if (arg == "--converter") ctx.fConverter = value;
    else if (arg == "--corpus") ctx.fCorpus = value;
    else if (arg == "--zorv") ctx.fZorv = value;
    else return Usage();
  }
  // Without the verdicts file the path is emptied, which is the sign for the corpus suite to skip
  // itself.
  if (!ctx.fCorpus.empty() && !fs::exists(fs::path(ctx.fCorpus) / "fpc-verdicts.tsv")) ctx.fCorpus.clear();
  fs::create_directories(ctx.fDataDir);
  // canonical needs an existing path, so the folder is created first. The registry path and the
  // fixtures below build on the absolute result.
  ctx.fDataDir = fs::canonical(ctx.fDataDir).string();
  // A registry of the benchmarks' own, so the user's settings change nothing measured.
  setenv("ZORV_REGISTRY", (fs::path(ctx.fDataDir) / "registry.reg").c_str(), 1);
  std::printf("Whole-process rows: each command a fresh process; ratios to its peer and to cat are what to read.\n");
  std::printf("zorv: %s\nfixtures: %s\n", ctx.fZorv.c_str(), ctx.fDataDir.c_str());
  if (ctx.fConverter.empty()) std::printf("no reference converter given (--converter): its rows are left out\n");
  if (ctx.fCorpus.empty()) std::printf("no form corpus: its rows are left out\n");
  auto suites = zorv_bench::Suites();
  // Registration order across source files is not fixed, so sorting by name gives a stable order.
  // The numbers in names such as forms_1_projects and forms_2_corpus take effect here.
  std::sort(suites.begin(), suites.end(), [](const auto& a, const auto& b) { return std::strcmp(a.Name, b.Name) < 0; });
  // An exception from a suite ends the program before the remaining suites and the ratio summary.
  // A failing row does not throw: it is recorded in its stats, and the exit code stays 0.
  try {
    for (const auto& suite : suites) suite.Run(ctx);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zorv_bench: %s\n", e.what());
    return 1;
  }
  std::printf("\n== Ratios\n");
  for (const std::string& line : ctx.fSummary) std::printf("%s\n", line.c_str());
  return 0;
}
