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

// One binary value continued over many lines ("hex:00,00,\" a line), as exports of large
// values are written: reading must grow linearly with the lines (10x lines, about 10x time).
void BM_ReadLongContinuedValue(benchmark::State& state) {
  std::string text = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Big]\r\n\"Blob\"=hex:00,\\\r\n";
  for (int64_t line = 0; line < state.range(0); ++line) text += "  01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,\\\r\n";
  text += "  ff\r\n";
  std::string path = (std::filesystem::temp_directory_path() / ("zorv_bench_long_" + std::to_string(::getpid()) + ".reg")).string();
  std::ofstream(path, std::ios::binary) << text;
  for (auto _ : state) {
    TRegistry reg(path);
    reg.OpenKey("\\Software\\Big", false);
    benchmark::DoNotOptimize(reg.GetDataSize("Blob"));
  }
  state.SetComplexityN(state.range(0));
  std::filesystem::remove(path);
}
BENCHMARK(BM_ReadLongContinuedValue)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
