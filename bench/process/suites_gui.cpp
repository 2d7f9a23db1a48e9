// zorv gui on the example project, offscreen: from the command line to the IDE window's
// first paint (the window closes then, so the row holds its close too), beside the same
// IDE start on the headless widgetset (the packages loaded, their start-up second, the
// project opened: zorv run of an empty script) and the bare process start (zorv version).
#include <filesystem>
#include <fstream>
#include <string>

#include "harness.h"

namespace {

ZORV_BENCH_SUITE(gui_start) {
  const std::string title = "zorv gui to first paint";
  if (!ctx.Wants(title)) return;
  const std::string project = std::string(ZORV_SOURCE_DIR) + "/examples/Project1.dpr";
  const std::string script = (std::filesystem::path(ctx.DataDir()) / "empty.lua").string();
  std::ofstream(script) << "-- the IDE's start and the project's open, nothing more\n";
  zorv_bench::TGroup group(title, "examples/Project1.dpr with the package, Qt's offscreen platform");
  group.Row("zorv gui",
            {"/usr/bin/env", "QT_QPA_PLATFORM=offscreen", ctx.Zorv(), "gui", "--exit-after-first-paint", project});
  group.Row("zorv run (headless)", {ctx.Zorv(), "run", script, project});
  group.Row("zorv version", {ctx.Zorv(), "version"});
  group.Versus("zorv gui", "zorv run (headless)", "what the windows add to the IDE's start");
  group.Versus("zorv gui", "zorv version");
  ctx.Run(group);
}

}  // namespace
