// zorv rename --dry-run over a generated project (forms of 50 components each) beside
// zorv inspect of the same project: the naming rules should add little to opening the
// forms (target: rename at most 1.5 times inspect), and both grow linearly in the
// number of forms (1,000 forms within 12 times 100). zorv rename applying the renames
// (in memory, nothing saved) grows linearly too: each rename looks only at the forms that
// can follow it or refer to it, not at every open form.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/commands/cli.h"
#include "host/ide/package_loader.h"

namespace {

namespace fs = std::filesystem;

constexpr int kComponents = 50;

// One form unit: labels with focus controls, edits, buttons, data controls and a table.
void WriteForm(const fs::path& dir, int n) {
  const std::string unit = "UForm" + std::to_string(n), cls = "TForm" + std::to_string(n);
  std::ostringstream dfm, fields;
  dfm << "object Form" << n << ": " << cls << "\n  Left = 0\n  Top = 0\n  Caption = 'Form'\n";
  for (int i = 0; i < kComponents; ++i) {
    const std::string id = std::to_string(i);
    switch (i % 5) {
      case 0:
        dfm << "  object Label" << id << ": TLabel\n    Left = 8\n    Top = " << i * 4 << "\n    Caption = 'Label'\n"
            << "    FocusControl = Edit" << i + 1 << "\n  end\n";
        fields << "    Label" << id << ": TLabel;\n";
        break;
      case 1:
        dfm << "  object Edit" << id << ": TEdit\n    Left = 8\n    Top = " << i * 4 << "\n    TabOrder = " << i
            << "\n  end\n";
        fields << "    Edit" << id << ": TEdit;\n";
        break;
      case 2:
        dfm << "  object Button" << id << ": TButton\n    Left = 8\n    Top = " << i * 4
            << "\n    Caption = 'OK'\n    TabOrder = " << i << "\n  end\n";
        fields << "    Button" << id << ": TButton;\n";
        break;
      case 3:
        dfm << "  object DBEdit" << id << ": TDBEdit\n    Left = 8\n    Top = " << i * 4 << "\n    DataField = 'CAMPO"
            << id << "'\n    DataSource = DataSource" << kComponents << "\n    TabOrder = " << i << "\n  end\n";
        fields << "    DBEdit" << id << ": TDBEdit;\n";
        break;
      default:
        dfm << "  object Panel" << id << ": TPanel\n    Left = 8\n    Top = " << i * 4 << "\n    TabOrder = " << i
            << "\n  end\n";
        fields << "    Panel" << id << ": TPanel;\n";
    }
  }
  dfm << "  object DataSource" << kComponents << ": TDataSource\n  end\nend\n";
  fields << "    DataSource" << kComponents << ": TDataSource;\n";
  std::ofstream(dir / (unit + ".dfm"), std::ios::binary) << dfm.str();
  std::ofstream(dir / (unit + ".pas"), std::ios::binary)
      << "unit " << unit << ";\n\ninterface\n\nuses\n  Forms, StdCtrls, ExtCtrls, DBCtrls, DB;\n\ntype\n  " << cls
      << " = class(TForm)\n" << fields.str() << "  end;\n\nvar\n  Form" << n << ": " << cls
      << ";\n\nimplementation\n\n{$R *.dfm}\n\nend.\n";
}

// The generated projects' folders, removed at exit.
struct TMadeProjects : std::map<int, std::string> {
  ~TMadeProjects() {
    std::error_code ignored;
    for (const auto& [forms, project] : *this) fs::remove_all(fs::path(project).parent_path(), ignored);
  }
};

// The project of that many forms, made once per size (in a folder of its own).
std::string Project(int forms) {
  static TMadeProjects made;
  if (auto it = made.find(forms); it != made.end()) return it->second;
  std::string templ = (fs::temp_directory_path() / "zorv-bench-rename-XXXXXX").string();
  fs::path dir = mkdtemp(templ.data());
  std::ostringstream dpr;
  dpr << "program Bench;\n\nuses\n  Forms";
  for (int n = 1; n <= forms; ++n) {
    WriteForm(dir, n);
    dpr << ",\n  UForm" << n << " in 'UForm" << n << ".pas' {Form" << n << "}";
  }
  dpr << ";\n\nbegin\n  Application.Initialize;\n  Application.Run;\nend.\n";
  std::ofstream(dir / "Bench.dpr", std::ios::binary) << dpr.str();
  return made[forms] = (dir / "Bench.dpr").string();
}

int Zorv(std::vector<std::string> args) {
  args.insert(args.begin(), "zorv");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  std::ofstream null("/dev/null");
  std::streambuf* kept = std::cout.rdbuf(null.rdbuf());
  int code = zorv::RunCommandLine(static_cast<int>(argv.size()), argv.data());
  std::cout.rdbuf(kept);
  return code;
}

void Run(benchmark::State& state, std::vector<std::string> args) {
  const int forms = static_cast<int>(state.range(0));
  args.insert(args.begin() + 1, Project(forms));
  for (auto _ : state)
    if (Zorv(args) != 0) state.SkipWithError("the command failed");
  state.counters["forms"] = forms;
  state.counters["per_form"] = benchmark::Counter(forms, benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}

void BM_Inspect(benchmark::State& state) { Run(state, {"inspect"}); }
void BM_RenameDryRun(benchmark::State& state) {
  // The shipped table, copied beside the host when it was built.
  Run(state, {"rename", "--dry-run", "--naming-table", (fs::path(zorv::HostDirectory()) / "ZORVIDEx_Nom.xml").string()});
}

std::vector<std::string> RenameApplied() {
  return {"rename", "--naming-table", (fs::path(zorv::HostDirectory()) / "ZORVIDEx_Nom.xml").string()};
}
void BM_RenameApplied(benchmark::State& state) { Run(state, RenameApplied()); }

// A command over the project of 1,000 forms against the project of 100: growth is the
// ratio of the two, at most 12 for linear cost.
void Growth(benchmark::State& state, std::vector<std::string> args) {
  auto seconds = [&](const std::string& project) {
    std::vector<std::string> call = args;
    call.insert(call.begin() + 1, project);
    auto start = std::chrono::steady_clock::now();
    int code = Zorv(call);
    return code == 0 ? std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() : -1.0;
  };
  const std::string small = Project(100), large = Project(1000);
  double growth = 0;
  for (auto _ : state) {
    double t100 = seconds(small), t1000 = seconds(large);
    if (t100 <= 0 || t1000 < 0) {
      state.SkipWithError("the command failed");
      return;
    }
    growth = t1000 / t100;
  }
  state.counters["growth_1000_over_100"] = growth;
  state.counters["target_max"] = 12;
}

// Opening the forms: the time of the batch commands' first step.
void BM_InspectGrowth(benchmark::State& state) { Growth(state, {"inspect"}); }
// Every component of every form renamed through the designer.
void BM_RenameGrowth(benchmark::State& state) { Growth(state, RenameApplied()); }

BENCHMARK(BM_Inspect)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_InspectGrowth)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RenameDryRun)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RenameApplied)->Arg(100)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RenameGrowth)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
