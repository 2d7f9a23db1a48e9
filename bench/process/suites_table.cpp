// zorv table printing every row of a data packet of mixed field types, beside a bare
// pugixml load and walk of the same packet and cat of it; peak memory against the file.
#include <filesystem>
#include <string>

#include "fixtures.h"
#include "harness.h"

namespace {

ZORV_BENCH_SUITE(table_packets) {
  for (int rows : {100000, 1000000}) {
    const std::string title = rows == 100000 ? "table of 100,000 rows" : "table of 1,000,000 rows";
    if (!ctx.Wants(title)) continue;
    const std::string packet = zorv_bench::GeneratedPacket(ctx.DataDir(), rows);
    const double bytes = static_cast<double>(std::filesystem::file_size(packet));
    char detail[96];
    std::snprintf(detail, sizeof detail, "%.1f MB packet, 8 fields of 7 types, printed to /dev/null", bytes / 1e6);
    zorv_bench::TGroup group(title, detail);
    group.InputBytes = bytes;
    if (rows == 1000000) group.Runs = 3;
    group.Row("zorv table", {ctx.Zorv(), "table", packet});
    group.Row("pugixml walk", {ctx.PacketWalk(), packet});
    group.Row("cat", zorv_bench::Cat({packet}));
    group.Versus("zorv table", "pugixml walk", "target at most 1.2x");
    group.Versus("zorv table", "cat");
    if (rows == 1000000) group.Growth("zorv table", "table of 100,000 rows: zorv table", 10);
    ctx.Run(group);
  }
}

}  // namespace
