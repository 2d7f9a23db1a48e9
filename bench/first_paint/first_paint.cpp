// From a click on a "&ZORV" menu item to the first paint of the dialog it opens, on Qt's
// offscreen platform, beside the headless widgetset's time for the same dialog (the
// click to the dialog shown modally, built and laid out, which is all it does). Each
// dialog is opened and left with Esc a few times first (the warm-up), then measured over
// several runs; the table gives the median and the fastest run of each, and the ratio
// of the medians. A speed figure, not a test: it fails only when a dialog does not open.
//
// bench_first_paint [RUNS]   (./dev bench runs it on the release build)
#include <unistd.h>

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "headless/headless.h"
#include "host/ide/ide.h"
#include "host/ide/modules.h"
#include "host/ide/package_loader.h"
#include "qt/qt_widgetset.h"
#include "qt_db/qt_db_peers.h"
#include "rtl/exceptions.h"
#include "vcl/forms.h"
#include "vcl/menus.h"

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

namespace {

constexpr int kWarmUps = 3;

struct TDialog {
  const char* Item;  // the "&ZORV" menu item
  const char* Unit;  // the module made current first (null: any)
  const char* Form;  // the dialog it opens
};
constexpr TDialog kDialogs[] = {{"FMenuZORVCloseDataSets", "UCadastro.pas", "F_ZORV_Sel_Foco"},
                                {"FMenuZORVRenameComps", "UMain.pas", "F_ZORV_Ren_Comps"},
                                {"FMenuZORVCodeSnippets", nullptr, "F_ZORV_CodeSnippets"},
                                {"FMenuZORVConfig", nullptr, "F_ZORV_Config"},
                                {"FMenuZORVResourceString", nullptr, "F_ZORV_Resource_Editor"}};

TMenuItem* FindItem(TMenuItem* parent, const std::string& name) {
  for (int i = 0; i < parent->Count(); ++i) {
    TMenuItem* item = parent->Items(i);
    if (item->Name() == name) return item;
    if (TMenuItem* inner = FindItem(item, name)) return inner;
  }
  return nullptr;
}

// Milliseconds of each dialog's runs, by form name.
using TTimes = std::map<std::string, std::vector<double>>;

// The IDE with its packages on the current widgetset, the example project open; each
// dialog clicked open warm-ups + runs times. opened(form) is called once the dialog is
// shown and returns when it counts as there; the time from the click to then is kept.
bool Measure(TTimes& times, int runs, const std::function<void(TCustomForm&)>& opened,
             const std::function<void(const std::function<void(TCustomForm&)>&)>& onModal,
             const std::function<void(int64_t)>& letTimePass) {
  zorv::TIdeOptions options;
  options.OnMessage = [](const std::string& message) { std::fprintf(stderr, "IDE: %s\n", message.c_str()); };
  zorv::TIdeSession session(options);
  zorv::TIde& ide = session.Ide();
  bool failed = false;
  zorv::TPackageLoaderEvents events;
  events.Failure = [&failed](const std::string& message) {
    std::fprintf(stderr, "bench_first_paint: %s\n", message.c_str());
    failed = true;
  };
  zorv::TPackageLoader packages(events);
  packages.StartUp();
  letTimePass(1200);  // the package adds its menu one second after the start
  TClock::time_point clicked;
  std::string shown;
  double elapsed = 0;
  onModal([&](TCustomForm& form) {
    opened(form);
    elapsed = std::chrono::duration<double, std::milli>(TClock::now() - clicked).count();
    shown = form.Name();
    form.PressKey(VK_ESCAPE);
  });
  try {
    const std::string project = ZORV_EXAMPLES "/Project1.dpr";
    ide.Open(project);
    for (const TDialog& dialog : kDialogs) {
      if (dialog.Unit != nullptr)
        if (zorv::TModule* module = ide.Find((fs::path(ZORV_EXAMPLES) / dialog.Unit).string())) ide.Activate(module);
      TMenuItem* item = FindItem(ide.GetMainMenu()->Items(), dialog.Item);
      if (item == nullptr) {
        std::fprintf(stderr, "bench_first_paint: no menu item %s\n", dialog.Item);
        return false;
      }
      for (int run = 0; run < kWarmUps + runs; ++run) {
        shown.clear();
        clicked = TClock::now();
        item->Click();
        if (shown != dialog.Form) {
          std::fprintf(stderr, "bench_first_paint: %s opened %s, not %s\n", dialog.Item,
                       shown.empty() ? "nothing" : shown.c_str(), dialog.Form);
          return false;
        }
        if (run >= kWarmUps) times[dialog.Form].push_back(elapsed);
      }
    }
  } catch (const Exception& e) {
    std::fprintf(stderr, "bench_first_paint: %s\n", e.Message().c_str());
    return false;
  }
  return !failed;
}

// Notes a window painted (Painted is set back for the next dialog).
struct TFirstPaint : QObject {
  bool Painted = false;
  // The window's paint (its widgets are painted within it).
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWindowType()) Painted = true;
    return false;
  }
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // ./dev bench passes Google Benchmark's options to every bench program: only a number
  // is taken here.
  int runs = 10;
  if (argc > 1 && std::isdigit(static_cast<unsigned char>(argv[1][0]))) runs = std::max(1, std::atoi(argv[1]));
  // A registry of the run's own: the user's known packages are left alone; the host's
  // folder holds the package, registered there on the first start.
  fs::path scratch = fs::temp_directory_path() / ("zorv_bench_first_paint_" + std::to_string(getpid()));
  fs::create_directories(scratch / "c");
  setenv("ZORV_REGISTRY", (scratch / "registry.ini").c_str(), 1);
  setenv("ZORV_DRIVE_C", (scratch / "c").c_str(), 1);

  TTimes headless, qt;
  bool ok = true;
  {
    THeadlessWidgetSet widgetSet;
    ok = Measure(
        headless, runs, [](TCustomForm&) {},
        [&widgetSet](const std::function<void(TCustomForm&)>& handler) {
          for (const TDialog& dialog : kDialogs) widgetSet.OnModal(dialog.Form, handler);
        },
        [&widgetSet](int64_t ms) { widgetSet.Advance(ms); });
  }
  if (ok) {
    TQtWidgetSet widgetSet("offscreen");
    RegisterQtDataPeers(widgetSet);
    TFirstPaint paint;
    QApplication::instance()->installEventFilter(&paint);
    ok = Measure(
        qt, runs,
        [&paint](TCustomForm&) {
          // The widgetset shows the dialog and processes Qt's events once before this.
          for (int i = 0; i < 1000 && !paint.Painted; ++i) QApplication::processEvents();
          if (!paint.Painted) throw Exception("the dialog was never painted");
          paint.Painted = false;
        },
        [&widgetSet, &paint](const std::function<void(TCustomForm&)>& handler) {
          widgetSet.OnModal([handler, &paint](TCustomForm& form) { handler(form); });
          paint.Painted = false;
        },
        [&widgetSet](int64_t ms) { widgetSet.RunFor(ms); });
    QApplication::instance()->removeEventFilter(&paint);
  }
  fs::remove_all(scratch);
  if (!ok) return 1;

  std::printf("Menu click to the dialog's first paint, ms (%d runs after %d warm-ups; Qt offscreen)\n", runs, kWarmUps);
  std::printf("  %-24s %16s %16s %8s\n", "dialog", "headless med/min", "qt med/min", "qt/hl");
  for (const TDialog& dialog : kDialogs) {
    const std::vector<double>& h = headless[dialog.Form];
    const std::vector<double>& q = qt[dialog.Form];
    const double hm = Median(h), qm = Median(q);
    std::printf("  %-24s %7.2f / %6.2f %7.2f / %6.2f %7.1fx\n", dialog.Form, hm, *std::min_element(h.begin(), h.end()),
                qm, *std::min_element(q.begin(), q.end()), hm > 0 ? qm / hm : 0.0);
  }
  return 0;
}
