// zorv close-datasets --dry-run over a generated project (forms of 50 components, a tenth
// of them datasets, some open, and an open connection on each), measured beside zorv
// inspect of the same project: the sweep with the package loaded should cost at most
// half as much again as inspecting, and grow linearly with the number of forms.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "bench_files.h"
#include "host/commands/commands.h"

namespace fs = std::filesystem;

namespace {

constexpr int kComponentsPerForm = 50;

void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

std::string FormFile(int form) {
  std::ostringstream dfm;
  dfm << "object Form" << form << ": TForm" << form << "\n  Left = 0\n  Top = 0\n  Caption = 'Form " << form
      << "'\n  PixelsPerInch = 96\n  TextHeight = 13\n";
  dfm << "  object Connection1: TADOConnection\n    Connected = True\n    LoginPrompt = False\n  end\n";
  for (int c = 1; c < kComponentsPerForm; ++c) {
    if (c % 10 == 0) {
      dfm << "  object Query" << c << ": TADOQuery\n    Connection = Connection1\n";
      if (c % 20 == 0) dfm << "    Active = True\n";
      dfm << "    SQL.Strings = (\n      'select * from t" << c << "')\n  end\n";
    } else if (c % 3 == 0) {
      dfm << "  object Edit" << c << ": TEdit\n    Left = 8\n    Top = " << c * 24
          << "\n    Width = 121\n    Height = 21\n    TabOrder = " << c << "\n    Text = 'Edit" << c << "'\n  end\n";
    } else {
      dfm << "  object Label" << c << ": TLabel\n    Left = 8\n    Top = " << c * 24
          << "\n    Width = 40\n    Height = 13\n    Caption = 'Label " << c << "'\n  end\n";
    }
  }
  dfm << "end\n";
  return dfm.str();
}

std::string UnitFile(int form) {
  std::ostringstream pas;
  pas << "unit Unit" << form << ";\n\ninterface\n\nuses\n  Classes, Forms, StdCtrls, DB, ADODB;\n\ntype\n  TForm" << form
      << " = class(TForm)\n  end;\n\nvar\n  Form" << form << ": TForm" << form
      << ";\n\nimplementation\n\n{$R *.dfm}\n\nend.\n";
  return pas.str();
}

// The folder of this process's generated projects, removed at exit.
struct BenchFolder {
  BenchFolder() { fs::create_directories(Path); }
  ~BenchFolder() {
    std::error_code ignored;
    fs::remove_all(Path, ignored);
  }
  const fs::path Path = fs::temp_directory_path() / ("zorv_bench_close_" + std::to_string(::getpid()));
};

// A project of that many forms in a folder of its own, made once per size.
const std::string& Project(int forms) {
  static const BenchFolder folder;
  static std::map<int, std::string> made;
  auto it = made.find(forms);
  if (it != made.end()) return it->second;
  fs::path dir = folder.Path / std::to_string(forms);
  fs::create_directories(dir);
  std::ostringstream dpr;
  dpr << "program Bench;\n\nuses\n  Forms";
  for (int f = 1; f <= forms; ++f) {
    Write(dir / ("Unit" + std::to_string(f) + ".pas"), UnitFile(f));
    Write(dir / ("Unit" + std::to_string(f) + ".dfm"), FormFile(f));
    dpr << ",\n  Unit" << f << " in 'Unit" << f << ".pas' {Form" << f << "}";
  }
  dpr << ";\n\nbegin\n  Application.Initialize;\n  Application.Run;\nend.\n";
  Write(dir / "Bench.dpr", dpr.str());
  return made.emplace(forms, (dir / "Bench.dpr").string()).first->second;
}

// The registry of the run's own: the package beside the benchmark is the known package.
void UseOwnRegistry() {
  static const zorv_bench::BenchFile file("zorv_bench_close_registry", ".reg");
  static const bool set = setenv("ZORV_REGISTRY", file.Path.c_str(), 1) == 0;
  (void)set;
}

void BM_Inspect(benchmark::State& state) {
  const std::string& project = Project(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::ostringstream out, err;
    int status = zorv::Inspect({project}, {}, out, err);
    if (status != 0) state.SkipWithError(err.str().c_str());
  }
  state.counters["forms"] = static_cast<double>(state.range(0));
}

void BM_CloseDataSetsDryRun(benchmark::State& state) {
  UseOwnRegistry();
  const std::string& project = Project(static_cast<int>(state.range(0)));
  zorv::TFormBatchOptions options;
  options.DryRun = true;
  for (auto _ : state) {
    std::ostringstream out, err;
    int status = zorv::CloseDataSets({project}, "", options, out, err);
    if (status != 0) state.SkipWithError(err.str().c_str());
  }
  state.counters["forms"] = static_cast<double>(state.range(0));
}

}  // namespace

BENCHMARK(BM_Inspect)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_CloseDataSetsDryRun)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

BENCHMARK_MAIN();
