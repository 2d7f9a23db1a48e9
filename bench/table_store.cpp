// The table store on a generated string table of 100,000 rows: opening and closing it
// (load and write back) against parsing and writing the same file with pugixml alone,
// and a filter over it. Counters: the file's size and the open table's memory.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "bench_files.h"
#include "db/client_dataset.h"

namespace {

constexpr int kRows = 100000;

const std::string& TablePath() {
  static const zorv_bench::BenchFile file("zorv_bench_table", ".xml");
  static const std::string path = [] {
    const std::string& p = file.Path;
    std::string out = "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                      "<FIELD attrname=\"NM_FORM\" fieldtype=\"string\" WIDTH=\"60\"/>"
                      "<FIELD attrname=\"NM_COMPONENTE\" fieldtype=\"string\" WIDTH=\"60\"/>"
                      "<FIELD attrname=\"TX_REFERENTE\" fieldtype=\"string\" WIDTH=\"400\"/>"
                      "</FIELDS><PARAMS/></METADATA><ROWDATA>";
    for (int i = 0; i < kRows; ++i) {
      out += "<ROW NM_FORM=\"F_ZORV_Form" + std::to_string(i % 37) + "\" NM_COMPONENTE=\"lbl_Item" +
             std::to_string(i) + ".Caption\" TX_REFERENTE=\"Texto n&#250;mero " + std::to_string(i) +
             " do formul&#225;rio, com uma descri&#231;&#227;o\"/>";
    }
    out += "</ROWDATA></DATAPACKET>";
    std::ofstream(p, std::ios::binary) << out;
    return p;
  }();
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

}  // namespace

BENCHMARK_MAIN();
