// The whole-process benchmark harness: groups of command lines, each run as a fresh
// process, all rows of a group taking turns run after run (so a busy machine slows the
// rows and their peers alike), after warm-up runs that are not counted. Each row prints
// the median wall time, the spread (slowest minus fastest, over the median), the median
// CPU time and the peak resident memory, then its ratios to the rows it is set against
// (its peer, the floor); the ratios are what to read, absolute times vary by machine.
//
// A suite (a function registered with ZORV_BENCH_SUITE) makes its fixtures through the
// context and runs its groups:
//
//   ZORV_BENCH_SUITE(my_suite) {
//     if (!ctx.Wants("my group")) return;
//     zorv_bench::TGroup group("my group", "what the rows read");
//     group.Row("zorv inspect", {ctx.Zorv(), "inspect", project}).Exits({0, 1});
//     group.Row("cat", zorv_bench::Cat(files));
//     group.Versus("zorv inspect", "cat");            // a ratio line: time and peak memory
//     ctx.Run(group);
//   }
#pragma once

#include <map>
#include <string>
#include <vector>

namespace zorv_bench {

struct TRow {
  std::string Label;
  std::vector<std::string> Argv;
  std::vector<int> OkExits{0};  // exit codes that are no failure
  std::string Stdout = "/dev/null";
  TRow& Exits(std::vector<int> codes) {
    OkExits = std::move(codes);
    return *this;
  }
};

class TGroup {
public:
  explicit TGroup(std::string title, std::string detail = "") : Title(std::move(title)), Detail(std::move(detail)) {}
  TRow& Row(std::string label, std::vector<std::string> argv);
  // A ratio line: row over versus (time and peak memory); note says what it should be.
  // Either may name a row of a group run before as "GROUP TITLE: ROW LABEL".
  void Versus(std::string row, std::string versus, std::string note = "");
  // A growth line: large over small, for workFactor times the work (linear: within 1.2 times workFactor).
  void Growth(std::string large, std::string small, double workFactor);
  // Peak memory of every row also as a multiple of these bytes (the input's size), when set.
  double InputBytes = 0;
  int Runs = 0;      // 0: five runs; --runs overrides it
  int Warmups = -1;  // -1: the run's default (--warmup)

  struct TRatio {
    std::string Row, Versus, Note;
    double WorkFactor = 0;  // growth lines only
  };
  const std::string Title, Detail;
  std::vector<TRow> Rows;
  std::vector<TRatio> Ratios;
};

class TContext {
public:
  // The folder the fixtures are generated in (kept between runs, never committed).
  const std::string& DataDir() const { return fDataDir; }
  // The zorv program measured.
  const std::string& Zorv() const { return fZorv; }
  // Free Pascal's converter (bench/reference/text_to_binary.pas built), or empty.
  const std::string& Converter() const { return fConverter; }
  // The bare pugixml walk of a packet (zorv_bench_packet_walk beside this program).
  const std::string& PacketWalk() const { return fPacketWalk; }
  // The folder of real forms, or empty when it has no fpc-verdicts.tsv.
  const std::string& Corpus() const { return fCorpus; }
  // Whether a group of that title is to run (--only).
  bool Wants(const std::string& title) const;
  // Measures and prints the group.
  void Run(const TGroup& group);

  struct TStats {
    double Wall = 0, Spread = 0, Cpu = 0;
    long PeakKiB = 0;
    std::string Failure;
  };
  // Every measured row, as "GROUP TITLE: ROW LABEL": a ratio may name a row of a group run before.
  std::map<std::string, TStats> fMeasured;
  std::string fDataDir, fZorv, fConverter, fPacketWalk, fCorpus, fOnly;
  int fRuns = 0, fWarmups = 1;        // fRuns 0: each group's own count, else 5
  std::vector<std::string> fSummary;  // every ratio line, printed again at the end
};

// cat of the files to standard output (the floor: reading the bytes and nothing else).
std::vector<std::string> Cat(const std::vector<std::string>& files);

using TSuite = void (*)(TContext&);
bool RegisterSuite(const char* name, TSuite suite);
struct TSuiteEntry {
  const char* Name;
  TSuite Run;
};
std::vector<TSuiteEntry>& Suites();

}  // namespace zorv_bench

#define ZORV_BENCH_SUITE(name)                                                                   \
  static void name(zorv_bench::TContext& ctx);                                                   \
  [[maybe_unused]] static const bool name##_registered = zorv_bench::RegisterSuite(#name, name); \
  static void name(zorv_bench::TContext& ctx)
