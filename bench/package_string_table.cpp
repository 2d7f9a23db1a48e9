// The package's string table in memory: localizing a dialog costs the same against a
// small and a large table (the lookup goes through an index, not a scan), and rebuilding
// the in-memory table when the resource holder is created costs little more than
// loading the table file it comes from.
//
// Compare the medians: BM_LocalizeDialog/100 against /100000, and
// BM_RebuildStringTable/100000 (the copy into memory and the index) against
// BM_LoadStringTable/100000 (reading the file into the table store); each pair should
// stay within a factor of 2.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "bench/bench_files.h"
#include "db/client_dataset.h"
#include "headless/headless.h"
#include "package/shared/U_ZORV_Func.h"
#include "package/shared/U_ZORV_Resource.h"
#include "rtl/paths.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

namespace {

constexpr int kComponents = 60;

std::string Row(const std::string& form, const std::string& key, const std::string& text) {
  return "<ROW NM_FORM=\"" + form + "\" NM_COMPONENTE=\"" + key + "\" TX_REFERENTE=\"" + text + "\"/>\n";
}

// A table of rows rows: the dialog's caption and hint rows, the rest rows of other forms.
std::string StringTable(int rows) {
  std::string text =
      "<?xml version=\"1.0\" standalone=\"yes\"?>\n<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
      "<FIELD attrname=\"NM_FORM\" fieldtype=\"string\" WIDTH=\"60\"/>"
      "<FIELD attrname=\"NM_COMPONENTE\" fieldtype=\"string\" WIDTH=\"60\"/>"
      "<FIELD attrname=\"TX_REFERENTE\" fieldtype=\"string\" WIDTH=\"400\"/>"
      "</FIELDS><PARAMS/></METADATA><ROWDATA>\n";
  int written = 0;
  for (int i = 0; i < kComponents / 2 && written < rows; ++i, ++written)
    text += Row("F_ZORV_Bench", "lbl_" + std::to_string(i) + ".Caption", "Texto " + std::to_string(i));
  text += Row("F_ZORV_Bench", "Caption", "Bench");
  for (++written; written < rows; ++written)
    text += Row("F_ZORV_Other" + std::to_string(written % 97), "lbl_" + std::to_string(written) + ".Caption",
                "Outro texto " + std::to_string(written));
  return text + "</ROWDATA></DATAPACKET>\n";
}

// The string table file in a package directory of this run.
class PackageFolder {
public:
  explicit PackageFolder(int rows) : fFolder("zorv_bench_strings", "") {
    std::filesystem::create_directories(fFolder.Path);
    std::ofstream(fFolder.Path + "/ZORVIDEx_msg.xml", std::ios::binary) << StringTable(rows);
    v_Diretorio_Package = fFolder.Path;
  }
  ~PackageFolder() {
    v_Diretorio_Package.clear();
    std::filesystem::remove_all(fFolder.Path);
  }
  std::string Table() const { return fFolder.Path + "/ZORVIDEx_msg.xml"; }

private:
  zorv_bench::BenchFile fFolder;
};

void LoadIntoMemory() {
  Application->CreateForm(F_ZORV_Resource);
  FN_Destroi_Objeto(F_ZORV_Resource);
}

void BM_LocalizeDialog(benchmark::State& state) {
  THeadlessWidgetSet widgets;
  PackageFolder folder(static_cast<int>(state.range(0)));
  LoadIntoMemory();
  TForm* form = New<TForm>(nullptr, CreateNewForm);
  form->SetName("F_ZORV_Bench");
  for (int i = 0; i < kComponents; ++i) {
    auto* label = new TLabel(form);
    label->SetName("lbl_" + std::to_string(i));
    label->SetParent(form);
  }
  for (auto _ : state) PR_International(form);
  benchmark::DoNotOptimize(form->Caption());
  FreeAndNil(form);
  v_Resource_Strings.Clear();
}
BENCHMARK(BM_LocalizeDialog)->Arg(100)->Arg(100000)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_LoadStringTable(benchmark::State& state) {
  THeadlessWidgetSet widgets;
  PackageFolder folder(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TClientDataSet table(nullptr);
    table.SetFileName(folder.Table());
    table.Open();
    benchmark::DoNotOptimize(table.RecordCount());
  }
}
BENCHMARK(BM_LoadStringTable)->Arg(100000)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// What the holder's creation does after opening the table: every record copied into
// the in-memory table from the first, and the index made.
void BM_RebuildStringTable(benchmark::State& state) {
  THeadlessWidgetSet widgets;
  PackageFolder folder(static_cast<int>(state.range(0)));
  Application->CreateForm(F_ZORV_Resource);
  for (auto _ : state) {
    F_ZORV_Resource->cds_Resources->First();
    F_ZORV_Resource->CopyStringTable();
    benchmark::DoNotOptimize(FN_Get_Component_StringResource("F_ZORV_Bench", "Caption"));
  }
  FN_Destroi_Objeto(F_ZORV_Resource);
  v_Resource_Strings.Clear();
}
BENCHMARK(BM_RebuildStringTable)->Arg(100000)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
