// Reading a large form file (thousands of components) into live components, against only
// reading the file's bytes, parsing it, and editing one value of its text and saving it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_files.h"
#include "vcl/classes.h"
#include "vcl/dfm_document.h"
#include "vcl/dfm_reader.h"
#include "rtl/files.h"

namespace {

// A control-like component with the usual published properties, nesting in its parent.
class TBenchControl : public TComponent {
  RTL_DECLARE_CLASS(TBenchControl, TComponent)
public:
  explicit TBenchControl(TComponent* owner) : TComponent(owner) {}
  // Unlinks in both directions: the children forget this parent and the parent drops this entry,
  // so controls may be destroyed in either order without a dangling pointer on the other side.
  ~TBenchControl() override {
    for (TBenchControl* c : fChildren) c->fParent = nullptr;
    if (fParent != nullptr) std::erase(fParent->fChildren, this);
  }
  std::string Caption, Hint;
  int Left = 0, Top = 0, Width = 0, Height = 0, TabOrder = -1;
  bool Enabled = true;
  TNotifyEvent OnClick;
  std::string GetCaption() const { return Caption; }
  void SetCaption(const std::string& v) { Caption = v; }
  std::string GetHint() const { return Hint; }
  void SetHint(const std::string& v) { Hint = v; }
  int GetLeft() const { return Left; }
  void SetLeft(int v) { Left = v; }
  int GetTop() const { return Top; }
  void SetTop(int v) { Top = v; }
  int GetWidth() const { return Width; }
  void SetWidth(int v) { Width = v; }
  int GetHeight() const { return Height; }
  void SetHeight(int v) { Height = v; }
  int GetTabOrder() const { return TabOrder; }
  void SetTabOrder(int v) { TabOrder = v; }
  bool GetEnabled() const { return Enabled; }
  void SetEnabled(bool v) { Enabled = v; }
  // Leaves the old parent's list before joining the new one, so a control stands in one list at a
  // time. A null parent, or one that is not a TBenchControl, casts to null and leaves the control
  // without a parent.
  void SetParentComponent(TComponent* parent) override {
    if (fParent != nullptr) std::erase(fParent->fChildren, this);
    fParent = dynamic_cast<TBenchControl*>(parent);
    if (fParent != nullptr) fParent->fChildren.push_back(this);
  }
  TComponent* GetParentComponent() const override { return fParent; }
  bool HasParent() const override { return fParent != nullptr; }
  // Asked about the root itself, reports the owned components that have no parent; in other cases,
  // the control's own children in the order they joined.
  void GetChildren(const TGetChildProc& proc, TComponent* root) const override {
    if (this == root) {
      for (int i = 0; i < ComponentCount(); ++i)
        if (!Components(i)->HasParent()) proc(Components(i));
      return;
    }
    for (TBenchControl* c : fChildren) proc(c);
  }

private:
  TBenchControl* fParent = nullptr;
  std::vector<TBenchControl*> fChildren;
};

// The last argument of each property equals the initial value of its field (TabOrder -1, Enabled
// true, the numbers 0, the strings empty); change the two together.
RTL_IMPLEMENT_CLASS(TBenchControl) {
  b.Property("Left", &TBenchControl::GetLeft, &TBenchControl::SetLeft, 0);
  b.Property("Top", &TBenchControl::GetTop, &TBenchControl::SetTop, 0);
  b.Property("Width", &TBenchControl::GetWidth, &TBenchControl::SetWidth, 0);
  b.Property("Height", &TBenchControl::GetHeight, &TBenchControl::SetHeight, 0);
  b.Property("Caption", &TBenchControl::GetCaption, &TBenchControl::SetCaption, Variant(""));
  b.Property("Hint", &TBenchControl::GetHint, &TBenchControl::SetHint, Variant(""));
  b.Property("Enabled", &TBenchControl::GetEnabled, &TBenchControl::SetEnabled, true);
  b.Property("TabOrder", &TBenchControl::GetTabOrder, &TBenchControl::SetTabOrder, -1);
  b.Event("OnClick", &TBenchControl::OnClick);
}

constexpr int kPanels = 50;
constexpr int kPerPanel = 99;  // 5,000 components with the panels

std::string GenerateForm() {
  std::string t = "object Form1: TBenchControl\r\n  Caption = 'Cadastro'\r\n";
  for (int p = 0; p < kPanels; ++p) {
    t += "  object Panel" + std::to_string(p) + ": TBenchControl\r\n    Left = 8\r\n    Top = " +
         std::to_string(p * 40) + "\r\n    Width = 600\r\n    Height = 40\r\n";
    for (int c = 0; c < kPerPanel; ++c) {
      // Numbers run on across the panels, which keeps the names unique: panel 25, control 25 gives
      // 25 * 99 + 25 = Edit2500, the one BM_EditOneValueAndSaveText changes.
      std::string n = std::to_string(p * kPerPanel + c);
      // The caption breaks its quoted text with the character codes 231 and 227, and ExplicitWidth
      // is a property TBenchControl does not register, so reading meets both cases in each
      // control.
      t += "    object Edit" + n + ": TBenchControl\r\n      Left = " + std::to_string(c * 6) +
           "\r\n      Top = 4\r\n      Width = 121\r\n      Height = 21\r\n      Caption = 'Descri'#231#227'o " + n +
           "'\r\n      Hint = 'Informe o valor do campo " + n + "'\r\n      TabOrder = " + std::to_string(c) +
           "\r\n      OnClick = Edit" + n + "Click\r\n      ExplicitWidth = 121\r\n    end\r\n";
    }
    t += "  end\r\n";
  }
  return t + "end\r\n";
}

// The first call writes the form and later calls just return its path. The file object is declared
// before the path, whose initializer uses it, and it lives until exit, when its destructor removes
// the form.
const std::string& FormPath() {
  static const zorv_bench::BenchFile file("zorv_bench_form", ".dfm");
  static const std::string path = [] {
    const std::string& p = file.Path;
    WriteFileAtomically(p, GenerateForm());
    return p;
  }();
  return path;
}

TDfmReadOptions Designing() {
  TDfmReadOptions options;
  options.FileName = "Unit1.dfm";
  options.Designing = true;
  return options;
}

void BM_ReadBytesOnly(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ReadFileBytes(FormPath()));
  // The size comes from one more read after the timed loop; multiplied by the iterations it gives
  // the throughput.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(ReadFileBytes(FormPath()).size()));
}
BENCHMARK(BM_ReadBytesOnly)->Unit(benchmark::kMillisecond);

// Reads the file in each iteration too, so the cost of parsing alone is this time less that of
// BM_ReadBytesOnly.
void BM_ParseOnly(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ParseDfm(ReadFileBytes(FormPath()), "Unit1.dfm"));
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

void BM_ReadIntoComponents(benchmark::State& state) {
  for (auto _ : state) {
    // A fresh root for each iteration keeps components of the last one from piling up; its
    // destruction falls within the measured time.
    TBenchControl root(nullptr);
    // The view points into a temporary that lives to the end of this statement; stored in a
    // variable first, it would dangle.
    ReadDfm(std::string_view(ReadFileBytes(FormPath())), &root, Designing());
    benchmark::DoNotOptimize(root.ComponentCount());
  }
}
BENCHMARK(BM_ReadIntoComponents)->Unit(benchmark::kMillisecond);

void BM_EditOneValueAndSaveText(benchmark::State& state) {
  for (auto _ : state) {
    // Built anew each time, so the edit meets the original caption and not "novo". The result
    // stays in memory, which leaves the shared file unchanged for the other benchmarks.
    TDfmDocument doc(ReadFileBytes(FormPath()), "Unit1.dfm");
    doc.SetProperty("Edit2500", "Caption", TDfmValue::Str("novo"));
    benchmark::DoNotOptimize(doc.Text());
  }
}
BENCHMARK(BM_EditOneValueAndSaveText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
