// Helpers of the table store's tests: reading fixtures and showing a table's rows as text.
#pragma once

#include <string>
#include <vector>

#include "db/data_packet.h"
#include "db/db_values.h"

namespace zdb_test {

inline std::string FixturePath(const std::string& name) { return std::string(ZORV_FIXTURES) + "/db/" + name; }

// One cell as text: NULL for a null cell, the packet form otherwise.
inline std::string CellText(const zdb::TTableData& table, uint32_t slot, int col) {
  if (table.IsNull(slot, col)) return "NULL";
  switch (table.Column(col).Kind) {
    case TCellKind::Integer: return std::to_string(table.Integer(slot, col));
    case TCellKind::Float: return zdb::FormatFloat(table.Float(slot, col));
    case TCellKind::Boolean: return table.Boolean(slot, col) ? "true" : "false";
    case TCellKind::DateTime:
      if (table.Column(col).DataType == ftTime) return zdb::FormatTime(table.Float(slot, col));
      return zdb::FormatDateTime(table.Float(slot, col));
    case TCellKind::Blob: return "b64:" + zdb::Base64Encode(table.Text(slot, col));
    case TCellKind::Text: break;
  }
  return std::string(table.Text(slot, col));
}

// Every row in table order, its cells joined by '|'.
inline std::vector<std::string> RowsOf(const zdb::TTableData& table) {
  std::vector<std::string> rows;
  for (uint32_t slot : table.Order()) {
    std::string row;
    for (int col = 0; col < table.ColumnCount(); ++col) {
      if (col > 0) row += '|';
      row += CellText(table, slot, col);
    }
    rows.push_back(row);
  }
  return rows;
}

inline zdb::TTableData ReadPacket(const std::string& bytes, zdb::TPacketInfo* info = nullptr) {
  zdb::TTableData table;
  zdb::TPacketInfo local;
  zdb::ReadDataPacket(bytes, table, info ? *info : local);
  return table;
}

}  // namespace zdb_test
