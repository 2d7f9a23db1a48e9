// The in-memory table behind a dataset: column definitions and the records, kept compact.
//
// Each record is a slot of one 8-byte cell per column plus a null bit per column; text
// and binary values live in one shared byte pool and a cell holds their offset and length.
// Slots are never reused while the table lives, so a slot number is a stable bookmark;
// the table order is a separate list of slot numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/field_types.h"

namespace zdb {

struct TColumn {
  std::string Name;      // the field's name
  std::string AttrName;  // the attribute that holds it in a data packet's rows
  TFieldType DataType = ftString;
  int Size = 0;          // characters for text fields; 0 otherwise
  int Precision = 0;     // BCD fields
  bool Required = false;
  bool Calculated = false;  // filled by the calculate-fields event; never written to a file
  TCellKind Kind = TCellKind::Text;
  // What a data packet said about the field, kept so a table is written the way it was read.
  std::string PacketType;  // "string", "i4" ...
  std::string SubType;     // "Text", "Money" ...
  int PacketWidth = 0;     // WIDTH of a kind whose size is no width (memo, blob), kept as read
  std::vector<std::pair<std::string, std::string>> OtherAttributes;  // in file order
  std::string ChildXml;    // child elements (PARAM, a nested table's FIELDS), as XML
};

// The text a column of a declared size holds: at most that many characters (strings,
// fixed characters, wide strings, GUIDs); other texts whole.
std::string_view TextForColumn(const TColumn& column, std::string_view text);

inline constexpr uint32_t kNoSlot = 0xFFFFFFFFu;

class TTableData {
public:
  TTableData() = default;
  explicit TTableData(std::vector<TColumn> columns) { SetColumns(std::move(columns)); }

  // Replaces the columns; only allowed while the table holds no slot.
  void SetColumns(std::vector<TColumn> columns);
  // Adds a column to a table that may hold records (they get null in it).
  int AddColumn(TColumn column);
  const std::vector<TColumn>& Columns() const { return fColumns; }
  const TColumn& Column(int index) const { return fColumns[index]; }
  int ColumnCount() const { return static_cast<int>(fColumns.size()); }
  // Index of the column of that name (letters a to z compared without case), or -1.
  int FindColumn(std::string_view name) const;

  // A new slot with every cell null; not yet part of the table order.
  uint32_t NewSlot();
  void ReserveSlots(size_t count);
  void ReservePool(size_t bytes) { fPool.reserve(bytes); }
  uint32_t SlotCount() const { return fSlotCount; }
  void CopySlot(uint32_t from, uint32_t to);
  void CopyCell(uint32_t from, uint32_t to, int col);
  void ClearSlot(uint32_t slot);

  // Table order.
  size_t RowCount() const { return fOrder.size(); }
  uint32_t SlotAt(size_t row) const { return fOrder[row]; }
  const std::vector<uint32_t>& Order() const { return fOrder; }
  void AppendRow(uint32_t slot) { fOrder.push_back(slot); }
  void InsertRow(size_t row, uint32_t slot);
  void RemoveRow(size_t row);
  // Row position of a slot in the table order, or -1.
  long RowOfSlot(uint32_t slot) const;
  void ClearRows();

  // Cells.
  bool IsNull(uint32_t slot, int col) const {
    return (fNulls[static_cast<size_t>(slot) * fNullWords + col / 64] >> (col % 64) & 1u) != 0;
  }
  std::string_view Text(uint32_t slot, int col) const {
    uint64_t cell = fCells[Index(slot, col)];
    return std::string_view(fPool.data() + (cell >> 32), static_cast<uint32_t>(cell));
  }
  int64_t Integer(uint32_t slot, int col) const { return static_cast<int64_t>(fCells[Index(slot, col)]); }
  double Float(uint32_t slot, int col) const { return __builtin_bit_cast(double, fCells[Index(slot, col)]); }
  bool Boolean(uint32_t slot, int col) const { return fCells[Index(slot, col)] != 0; }

  void SetNull(uint32_t slot, int col);
  void SetText(uint32_t slot, int col, std::string_view text);
  void SetInteger(uint32_t slot, int col, int64_t value) { SetRaw(slot, col, static_cast<uint64_t>(value)); }
  void SetFloat(uint32_t slot, int col, double value) { SetRaw(slot, col, __builtin_bit_cast(uint64_t, value)); }
  void SetBoolean(uint32_t slot, int col, bool value) { SetRaw(slot, col, value ? 1u : 0u); }
  // Equal content of one cell in two slots.
  bool SameCell(uint32_t a, uint32_t b, int col) const;

  // Bytes held (cells, null bits, order and text pool), for memory accounting.
  size_t MemoryUsed() const;
  // Drops text no cell refers to any more, once it outweighs the live text.
  void CompactIfWasteful();
  void ShrinkToFit();

private:
  size_t Index(uint32_t slot, int col) const { return static_cast<size_t>(slot) * fColumns.size() + col; }
  void SetRaw(uint32_t slot, int col, uint64_t raw);
  void MarkNotNull(uint32_t slot, int col) {
    fNulls[static_cast<size_t>(slot) * fNullWords + col / 64] &= ~(uint64_t{1} << (col % 64));
  }
  void ReleaseText(uint32_t slot, int col);
  void Compact();

  std::vector<TColumn> fColumns;
  size_t fNullWords = 1;
  uint32_t fSlotCount = 0;
  std::vector<uint64_t> fCells;
  std::vector<uint64_t> fNulls;
  std::string fPool;
  size_t fWaste = 0;
  std::vector<uint32_t> fOrder;
};

}  // namespace zdb
