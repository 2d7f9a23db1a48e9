// Growth of the paths that once grew with the square of the work: ten times the work
// within twelve times the time. Each is a whole zorv process over a generated input:
//  - the renames of one form applied through the designer (a field, a handler and its
//    implementation header a rename; the names kept as text looked at; the handlers
//    followed), 2,000 against 20,000 components, with and without --code-references;
//  - --code-references over one unit of 100,000 against 1,000,000 lines of code;
//  - the proposals of a project whose files sit ten folders deep (a shown file name a
//    line), 100 against 1,000 forms, and its renames with --code-references (each form's
//    over every unit's code).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixtures.h"
#include "harness.h"

namespace {

namespace fs = std::filesystem;
using zorv_bench::TContext;
using zorv_bench::TGroup;

// Bumped whenever a generator below changes, so older fixtures are made again.
constexpr int kScaleGeneratorVersion = 1;

void Write(const fs::path& file, const std::string& text) { zorv_bench::WriteFixtureFile(file, text); }

bool Complete(const fs::path& dir) { return zorv_bench::FixtureComplete(dir, kScaleGeneratorVersion); }

// One form unit of buttons with OnClick handlers (each handler's body naming the next
// edit) and edits, and a method of codeLines lines naming the components.
void WriteForm(const fs::path& dir, int n, int components, int codeLines) {
  const std::string id = std::to_string(n), cls = "TForm" + id;
  std::ostringstream dfm, fields, methods, code;
  dfm << "object Form" << id << ": " << cls << "\r\n  Left = 0\r\n  Top = 0\r\n  Caption = 'Form'\r\n";
  for (int i = 0; i < components; ++i) {
    const std::string c = std::to_string(i);
    if (i % 2 == 0) {
      dfm << "  object Button" << c << ": TButton\r\n    Left = 8\r\n    Top = " << (i % 40) * 24
          << "\r\n    Caption = 'OK'\r\n    TabOrder = " << i << "\r\n    OnClick = Button" << c << "Click\r\n  end\r\n";
      fields << "    Button" << c << ": TButton;\r\n";
      methods << "    procedure Button" << c << "Click(Sender: TObject);\r\n";
      code << "procedure " << cls << ".Button" << c << "Click(Sender: TObject);\r\nbegin\r\n  Edit" << i + 1
           << ".Text := 'Button" << c << "';\r\nend;\r\n\r\n";
    } else {
      dfm << "  object Edit" << c << ": TEdit\r\n    Left = 80\r\n    Top = " << (i % 40) * 24
          << "\r\n    TabOrder = " << i << "\r\n  end\r\n";
      fields << "    Edit" << c << ": TEdit;\r\n";
    }
  }
  dfm << "end\r\n";
  if (codeLines > 0) {
    methods << "    procedure Work;\r\n";
    code << "procedure " << cls << ".Work;\r\nbegin\r\n";
    for (int k = 0; k < codeLines; ++k) {
      const int i = static_cast<int>((static_cast<long>(k) * 7919) % components);
      code << "  " << (i % 2 == 0 ? "Button" : "Edit") << i << ".Tag := " << k << "; // line " << k << "\r\n";
    }
    code << "end;\r\n\r\n";
  }
  const std::string unit = "UForm" + id;
  Write(dir / (unit + ".dfm"), dfm.str());
  Write(dir / (unit + ".pas"), "unit " + unit + ";\r\n\r\ninterface\r\n\r\nuses\r\n  Forms, StdCtrls;\r\n\r\ntype\r\n  " +
                                   cls + " = class(TForm)\r\n" + fields.str() + methods.str() + "  end;\r\n\r\nvar\r\n  Form" +
                                   id + ": " + cls + ";\r\n\r\nimplementation\r\n\r\n{$R *.dfm}\r\n\r\n" + code.str() +
                                   "end.\r\n");
}

// A project of forms made in dir (once: a stamp marks a complete one), its .dpr.
std::string Project(const fs::path& dir, int forms, int components, int codeLines) {
  const fs::path dpr = dir / "Scale.dpr";
  if (Complete(dir)) return dpr.string();
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ostringstream uses;
  uses << "program Scale;\r\n\r\nuses\r\n  Forms";
  for (int n = 1; n <= forms; ++n) {
    WriteForm(dir, n, components, codeLines);
    uses << ",\r\n  UForm" << n << " in 'UForm" << n << ".pas' {Form" << n << "}";
  }
  uses << ";\r\n\r\nbegin\r\n  Application.Initialize;\r\n  Application.Run;\r\nend.\r\n";
  Write(dpr, uses.str());
  zorv_bench::MarkFixtureComplete(dir, kScaleGeneratorVersion);
  return dpr.string();
}

std::string Count(int n) {
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  return digits;
}

// Two groups, small and ten times larger, the same rows in each, and a growth line a row.
void GrowthGroups(TContext& ctx, const std::string& what, int small, int large,
                  const std::vector<std::pair<std::string, std::vector<std::string>>>& rows,
                  const std::function<std::string(int)>& input) {
  std::string smallTitle;
  for (int size : {small, large}) {
    const std::string title = "scale: " + what + " " + Count(size);
    if (!ctx.Wants(title)) continue;
    const std::string dpr = input(size);
    TGroup group(title, "growth: 10x the work within 12x the time");
    if (size == large) group.Runs = 3;
    for (const auto& [label, args] : rows) {
      std::vector<std::string> argv = {ctx.Zorv()};
      argv.insert(argv.end(), args.begin(), args.end());
      argv.insert(argv.end(), {"--jobs", "1"});  // one process: the growth of the work itself
      argv.push_back(dpr);
      group.Row(label, argv).Exits({0, 1});
      if (size == large) group.Growth(label, smallTitle + ": " + label, 10);
    }
    ctx.Run(group);
    smallTitle = title;
  }
}

}  // namespace

ZORV_BENCH_SUITE(scale_growth) {
  const fs::path data = ctx.DataDir();
  // Applied in memory (nothing saved): the designer's work for each rename.
  GrowthGroups(ctx, "renames applied, one form of components", 2000, 20000,
               {{"zorv rename", {"rename"}},
                {"zorv rename --code-references", {"rename", "--code-references"}},
                {"zorv rename --dry-run", {"rename", "--dry-run"}}},
               [&](int components) {
                 return Project(data / ("scale-form-" + std::to_string(components)), 1, components, 0);
               });
  GrowthGroups(ctx, "--code-references, one unit of lines", 100000, 1000000,
               {{"zorv rename --code-references", {"rename", "--code-references"}}},
               [&](int lines) { return Project(data / ("scale-unit-" + std::to_string(lines)), 1, 50, lines); });
  // Every printed line names its file, ten folders below the data folder.
  // With --code-references, each form's renames also go over the code of every other unit.
  GrowthGroups(ctx, "proposals, forms ten folders deep", 100, 1000,
               {{"zorv rename --dry-run", {"rename", "--dry-run"}},
                {"zorv rename --code-references", {"rename", "--code-references"}}},
               [&](int forms) {
                 fs::path dir = data / ("scale-deep-" + std::to_string(forms));
                 for (const char* step : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}) dir /= step;
                 return Project(dir, forms, 50, 0);
               });
}
