// Fuzzes the data packet reader and writer: any bytes either raise the store's error or
// read into a table; the bytes read a few at a time give the same table; what the writer
// makes of that table reads back to the same rows, in both flavours, and writes the same
// bytes again.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "db/data_packet.h"
#include "rtl/exceptions.h"

namespace {

std::vector<std::string> Cells(const zdb::TTableData& table) {
  std::vector<std::string> cells;
  for (uint32_t slot : table.Order())
    for (int col = 0; col < table.ColumnCount(); ++col) {
      if (table.IsNull(slot, col)) {
        cells.push_back("\x01NULL");
        continue;
      }
      switch (table.Column(col).Kind) {
        case TCellKind::Text:
        case TCellKind::Blob: cells.emplace_back(table.Text(slot, col)); break;
        default: cells.push_back(std::to_string(table.Integer(slot, col))); break;  // the raw 8 bytes
      }
    }
  return cells;
}

// A C1 control (U+0080 to U+009F) has no spelling in the plain flavour, whose references
// of those numbers are Windows-1252 characters: such a table is written plain only when
// it was read plain.
bool HoldsC1Controls(const zdb::TTableData& table) {
  for (uint32_t slot : table.Order())
    for (int col = 0; col < table.ColumnCount(); ++col) {
      if (table.IsNull(slot, col) || table.Column(col).Kind != TCellKind::Text) continue;
      std::string_view text = table.Text(slot, col);
      for (size_t pos = text.find('\xC2'); pos != std::string_view::npos && pos + 1 < text.size();
           pos = text.find('\xC2', pos + 1))
        if (static_cast<unsigned char>(text[pos + 1]) <= 0x9F) return true;
    }
  return false;
}

// Field definitions and parameters, which must come back as they were read too.
std::vector<std::string> Definitions(const zdb::TTableData& table, const zdb::TPacketInfo& info) {
  std::vector<std::string> out;
  for (int col = 0; col < table.ColumnCount(); ++col) {
    const zdb::TColumn& column = table.Column(col);
    out.push_back(column.Name + "\x01" + column.AttrName + "\x01" + column.PacketType + "\x01" + column.SubType +
                  "\x01" + std::to_string(column.Size) + "\x01" + column.ChildXml);
    for (const auto& [name, value] : column.OtherAttributes) out.push_back(name + "=" + value);
  }
  for (const auto& [name, value] : info.Params) out.push_back(name + "=" + value);
  out.push_back(info.ParamsChildXml);
  out.push_back(info.Version);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  zdb::TTableData table;
  zdb::TPacketInfo info;
  try {
    zdb::ReadDataPacket(bytes, table, info);
  } catch (const Exception&) {
    return 0;
  }
  // Read a few bytes at a time, as from a file, the same table comes out.
  {
    const size_t piece = size > 0 ? data[0] % 13 + 1 : 1;
    size_t given = 0;
    zdb::TTableData pieces;
    zdb::TPacketInfo piecesInfo;
    try {
      zdb::ReadDataPacket(
          [&](std::string& into, size_t count) {
            const size_t n = std::min({piece, count, bytes.size() - given});
            into.append(bytes, given, n);
            given += n;
            return n > 0;
          },
          bytes.size(), pieces, piecesInfo);
    } catch (const Exception&) {
      std::abort();  // what reads whole reads in pieces
    }
    if (Cells(pieces) != Cells(table) || Definitions(pieces, piecesInfo) != Definitions(table, info)) std::abort();
  }
  for (zdb::TPacketFlavour flavour : {info.Flavour, zdb::TPacketFlavour::Plain, zdb::TPacketFlavour::Utf8}) {
    if (flavour == zdb::TPacketFlavour::Plain && info.Flavour != flavour && HoldsC1Controls(table)) continue;
    zdb::TPacketInfo out = info;
    out.Flavour = flavour;
    std::string written = zdb::WriteDataPacket(table, out);
    zdb::TTableData again;
    zdb::TPacketInfo againInfo;
    try {
      zdb::ReadDataPacket(written, again, againInfo);
    } catch (const Exception&) {
      std::abort();  // what the writer makes must read back
    }
    if (Cells(again) != Cells(table)) std::abort();
    if (Definitions(again, againInfo) != Definitions(table, info)) std::abort();
    if (zdb::WriteDataPacket(again, againInfo) != written) std::abort();
  }
  return 0;
}
