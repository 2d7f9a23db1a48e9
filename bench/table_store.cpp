// The table store on a generated string table of 100,000 rows: opening and closing it
// (load and write back) against parsing and writing the same file with pugixml alone,
// and a filter over it. Counters: the file's size and the open table's memory.
//
// BM_WholeProcessOpen measures what a user waits for and what the machine must hold: a
// fresh process opens the table and ends, against a fresh process that only parses the
// file with pugixml and walks every row's attributes. Its counters are the time ratio and
// each process's peak resident memory as a multiple of the file's size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <pugixml.hpp>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench_files.h"
#include "db/client_dataset.h"

extern char** environ;

namespace {

constexpr int kRows = 100000;

std::string GeneratedTable(int rows, const std::string& p) {
  std::string out = "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                    "<FIELD attrname=\"NM_FORM\" fieldtype=\"string\" WIDTH=\"60\"/>"
                    "<FIELD attrname=\"NM_COMPONENTE\" fieldtype=\"string\" WIDTH=\"60\"/>"
                    "<FIELD attrname=\"TX_REFERENTE\" fieldtype=\"string\" WIDTH=\"400\"/>"
                    "</FIELDS><PARAMS/></METADATA><ROWDATA>";
  for (int i = 0; i < rows; ++i) {
    out += "<ROW NM_FORM=\"F_ZORV_Form" + std::to_string(i % 37) + "\" NM_COMPONENTE=\"lbl_Item" +
           std::to_string(i) + ".Caption\" TX_REFERENTE=\"Texto n&#250;mero " + std::to_string(i) +
           " do formul&#225;rio, com uma descri&#231;&#227;o\"/>";
  }
  out += "</ROWDATA></DATAPACKET>";
  std::ofstream(p, std::ios::binary) << out;
  return p;
}

const std::string& TablePath() {
  static const zorv_bench::BenchFile file("zorv_bench_table", ".xml");
  static const std::string path = GeneratedTable(kRows, file.Path);
  return path;
}

size_t FileSize() { return std::filesystem::file_size(TablePath()); }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// pugixml alone: read the file, parse it, write it back to the file.
void BM_PugixmlParseAndWrite(benchmark::State& state) {
  const std::string path = TablePath();
  std::string copy = path + ".pugi";
  for (auto _ : state) {
    std::string bytes = ReadAll(path);
    pugi::xml_document doc;
    doc.load_buffer_inplace(bytes.data(), bytes.size(), pugi::parse_default);
    doc.save_file(copy.c_str(), "", pugi::format_raw);
  }
  std::remove(copy.c_str());
  state.counters["file_bytes"] = static_cast<double>(FileSize());
}
BENCHMARK(BM_PugixmlParseAndWrite)->Unit(benchmark::kMillisecond);

// pugixml alone: only the parse, for the load ratio.
void BM_PugixmlParse(benchmark::State& state) {
  const std::string path = TablePath();
  for (auto _ : state) {
    std::string bytes = ReadAll(path);
    pugi::xml_document doc;
    doc.load_buffer_inplace(bytes.data(), bytes.size(), pugi::parse_default);
    benchmark::DoNotOptimize(doc.first_child());
  }
}
BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond);

// The store: open (read, check, index) only.
void BM_TableOpen(benchmark::State& state) {
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* table = new TClientDataSet(owner.get());
  table->SetFileName(TablePath());
  size_t memory = 0;
  for (auto _ : state) {
    table->Open();
    memory = table->MemoryUsed();
    state.PauseTiming();
    table->Close();  // unchanged: nothing is written
    state.ResumeTiming();
  }
  state.counters["table_bytes"] = static_cast<double>(memory);
  state.counters["memory_ratio"] = static_cast<double>(memory) / static_cast<double>(FileSize());
}
BENCHMARK(BM_TableOpen)->Unit(benchmark::kMillisecond);

// The store: open, change one record, close (written back to a copy of the file).
void BM_TableOpenAndClose(benchmark::State& state) {
  std::string copy = TablePath() + ".cds";
  std::filesystem::copy_file(TablePath(), copy, std::filesystem::copy_options::overwrite_existing);
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* table = new TClientDataSet(owner.get());
  table->SetFileName(copy);
  for (auto _ : state) {
    table->Open();
    table->Edit();
    table->Fields()[2]->SetAsString("changed " + std::to_string(state.iterations()));
    table->Post();
    table->Close();
  }
  std::remove(copy.c_str());
}
BENCHMARK(BM_TableOpenAndClose)->Unit(benchmark::kMillisecond);

// A filter of the kind the snippet search builds, over the open table.
void BM_TableFilter(benchmark::State& state) {
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* table = new TClientDataSet(owner.get());
  table->SetFileName(TablePath());
  table->Open();
  table->SetFiltered(true);
  int flip = 0;
  for (auto _ : state) {
    // Alternate two texts so each iteration really re-applies.
    table->SetFilter(flip++ % 2 ? " TX_REFERENTE LIKE '%mero 4%' AND  NM_FORM = 'F_ZORV_Form3'"
                                : " TX_REFERENTE LIKE '%mero 5%' AND  NM_FORM = 'F_ZORV_Form4'");
    benchmark::DoNotOptimize(table->RecordCount());
  }
  state.counters["rows"] = kRows;
}
BENCHMARK(BM_TableFilter)->Unit(benchmark::kMillisecond);

// ---- Whole processes ------------------------------------------------------------------

// The peak resident memory of this process so far, in bytes (VmHWM).
size_t PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  return 0;
}

// The work of one measured process; its peak memory goes to peakFile.
int RunChild(const std::string& mode, const std::string& path, const std::string& peakFile) {
  if (mode == "store") {
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* table = new TClientDataSet(owner.get());
    table->SetFileName(path);
    table->Open();
    table->Close();
  } else {
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str(), pugi::parse_default)) return 1;
    size_t values = 0;
    for (pugi::xml_node row : doc.document_element().child("ROWDATA").children("ROW"))
      for (pugi::xml_attribute attr : row.attributes()) values += std::strlen(attr.value());
    benchmark::DoNotOptimize(values);
  }
  std::ofstream(peakFile) << PeakResidentBytes();
  return 0;
}

struct TProcessRun {
  double Seconds = 0;
  size_t PeakBytes = 0;
};

TProcessRun RunProcess(const std::string& mode, const std::string& path) {
  const std::string peakFile = path + "." + mode + ".peak";
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::vector<std::string> args = {self, "--measured-open", mode, path, peakFile};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return {};
  int status = 0;
  waitpid(pid, &status, 0);
  TProcessRun run;
  run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::ifstream(peakFile) >> run.PeakBytes;
  std::remove(peakFile.c_str());
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) run.PeakBytes = 0;
  return run;
}

void BM_WholeProcessOpen(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const zorv_bench::BenchFile file("zorv_bench_table_" + std::to_string(rows), ".xml");
  const std::string path = GeneratedTable(rows, file.Path);
  const double fileBytes = static_cast<double>(std::filesystem::file_size(path));
  TProcessRun store, bare;
  double storeTotal = 0, bareTotal = 0;
  for (auto _ : state) {
    store = RunProcess("store", path);
    bare = RunProcess("pugixml", path);
    if (store.PeakBytes == 0 || bare.PeakBytes == 0) {
      state.SkipWithError("a measured process failed");
      break;
    }
    storeTotal += store.Seconds;
    bareTotal += bare.Seconds;
    state.SetIterationTime(store.Seconds);
  }
  state.counters["file_MB"] = fileBytes / 1e6;
  state.counters["time_vs_pugixml"] = bareTotal > 0 ? storeTotal / bareTotal : 0;  // goal: at most 1.5
  state.counters["store_peak_x_file"] = store.PeakBytes / fileBytes;               // goal: at most 2
  state.counters["pugixml_peak_x_file"] = bare.PeakBytes / fileBytes;
}
BENCHMARK(BM_WholeProcessOpen)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--measured-open") == 0) return RunChild(argv[2], argv[3], argv[4]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
