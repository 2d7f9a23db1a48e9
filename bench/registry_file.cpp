// The registry file is read whenever a registry object first touches it: how long a
// large export takes to read, and how long one change takes to write back.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "rtl/registry.h"
#include "rtl/strings.h"
#include "rtl/text.h"

namespace {

// An export of keys keys with six values each, as UTF-16LE with a byte-order mark.
std::string MakeExport(int keys) {
  std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
  for (int k = 0; k < keys; ++k) {
    text += "[HKEY_CURRENT_USER\\Software\\Vendor\\App" + std::to_string(k / 10) + "\\Sub" + std::to_string(k) + "]\r\n";
    for (int v = 0; v < 5; ++v) text += "\"Value" + std::to_string(v) + "\"=\"text of value " + std::to_string(k) + "\"\r\n";
    char number[32];
    std::snprintf(number, sizeof number, "\"N\"=dword:%08x\r\n\r\n", k);
    text += number;
  }
  text += "[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\6.0\\Known Packages]\r\n\"C:\\\\x\\\\ZORVIDEx_1.bpl\"=\"x\"\r\n";
  return "\xFF\xFE" + Utf8ToUtf16LE(text);
}

std::string WriteExport(int keys) {
  std::string path = (std::filesystem::temp_directory_path() / ("zorv_bench_" + std::to_string(::getpid()) + ".reg")).string();
  std::ofstream(path, std::ios::binary) << MakeExport(keys);
  return path;
}

void BM_ReadKnownPackages(benchmark::State& state) {
  std::string path = WriteExport(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TRegistry reg(path);
    reg.OpenKey("\\Software\\Borland\\Delphi\\6.0\\Known Packages", false);
    TStringList names;
    reg.GetValueNames(&names);
    benchmark::DoNotOptimize(names.Count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  std::filesystem::remove(path);
}
BENCHMARK(BM_ReadKnownPackages)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_WriteOneValue(benchmark::State& state) {
  std::string path = WriteExport(static_cast<int>(state.range(0)));
  TRegistry reg(path);
  reg.OpenKey("\\Software\\Borland\\Delphi\\6.0\\Known Packages", false);
  int n = 0;
  for (auto _ : state) reg.WriteInteger("Counter", ++n);
  std::filesystem::remove(path);
}
BENCHMARK(BM_WriteOneValue)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
