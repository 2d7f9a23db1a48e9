/*
 * Maps field types to names and storage kinds, and keeps a table's records in flat arrays
 * addressed by slot number. A record starts with NewSlot, is filled by the setters, and enters the
 * table order through a separate step, so cells can be written before the row is in the order.
 * Replacing or clearing text only adds its length to a waste count. Compact later copies what
 * non-null cells still refer to into a fresh pool and rewrites their offsets, so a text view taken
 * earlier must not be used after it.
 */
#include "db/table_data.h"

#include <algorithm>
#include <stdexcept>

#include "rtl/text.h"
#include "rtl/exceptions.h"

std::string FieldTypeName(TFieldType type) {
  // The position in this list is the enum's numeric value, so a new type needs its name at the
  // matching place. A value past the end gives "Unknown".
  static const char* const names[] = {
      "Unknown",  "String",     "SmallInt",    "Integer",  "Word",     "Boolean",   "Float",     "Currency",
      "BCD",      "Date",       "Time",        "DateTime", "Bytes",    "VarBytes",  "AutoInc",   "Blob",
      "Memo",     "Graphic",    "FmtMemo",     "ParadoxOle", "dBaseOle", "TypedBinary", "Cursor", "FixedChar",
      "WideString", "Largeint", "ADT",         "Array",    "Reference", "DataSet",  "OraBlob",   "OraClob",
      "Variant",  "Interface",  "IDispatch",   "Guid",     "TimeStamp", "FMTBcd"};
  auto index = static_cast<size_t>(type);
  return index < sizeof names / sizeof names[0] ? names[index] : "Unknown";
}

// The kind decides how a cell's 8 bytes are read: Text and Blob cells point into the pool, the
// other kinds hold the value itself.
TCellKind CellKindOf(TFieldType type) {
  switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: return TCellKind::Integer;
    case ftBoolean: return TCellKind::Boolean;
    case ftFloat:
    case ftCurrency: return TCellKind::Float;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: return TCellKind::DateTime;
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob: return TCellKind::Blob;
    default: return TCellKind::Text;  // strings, memos, BCD digits, GUIDs, nested tables as XML
  }
}

namespace zdb {

// The result is a view of the caller's bytes, not a copy. With Size 3, "abc" (3 bytes) returns at
// once, while three two-byte letters (6 bytes) go on to the character count.
std::string_view TextForColumn(const TColumn& column, std::string_view text) {
  // A text of no more bytes than the size has no more characters either.
  if (column.Size <= 0 || text.size() <= static_cast<size_t>(column.Size)) return text;
  switch (column.DataType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftGuid: return text.substr(0, Utf8PrefixBytes(text, static_cast<size_t>(column.Size)));
    default: return text;
  }
}

void TTableData::SetColumns(std::vector<TColumn> columns) {
  // Cells and null words are laid out by the column count, so changing it under existing slots
  // would misplace every record.
  if (fSlotCount != 0) throw std::logic_error("columns of a table holding records");
  fColumns = std::move(columns);
  // One null bit per column, in whole words: 64 columns need 1 word, 65 need 2, and an empty
  // column list still gets 1.
  fNullWords = std::max<size_t>(1, (fColumns.size() + 63) / 64);
}

int TTableData::AddColumn(TColumn column) {
  size_t oldCount = fColumns.size();
  fColumns.push_back(std::move(column));
  size_t newCount = fColumns.size();
  size_t newNullWords = std::max<size_t>(1, (newCount + 63) / 64);
  if (fSlotCount != 0) {
    // Cells lie slot after slot, so one more column widens the stride and each record moves. From
    // 2 columns to 3, slot 1 moves from cell 2 to cell 3.
    std::vector<uint64_t> cells(static_cast<size_t>(fSlotCount) * newCount, 0);
    for (size_t s = 0; s < fSlotCount; ++s)
      std::copy_n(fCells.begin() + s * oldCount, oldCount, cells.begin() + s * newCount);
    fCells = std::move(cells);
    // The null words move only when the count crosses a multiple of 64. The 65th column (index 64)
    // opens word 1 and uses its bit 0.
    if (newNullWords != fNullWords) {
      std::vector<uint64_t> nulls(static_cast<size_t>(fSlotCount) * newNullWords, ~uint64_t{0});
      for (size_t s = 0; s < fSlotCount; ++s)
        std::copy_n(fNulls.begin() + s * fNullWords, fNullWords, nulls.begin() + s * newNullWords);
      fNulls = std::move(nulls);
    }
    // The new column starts null in every slot.
    for (size_t s = 0; s < fSlotCount; ++s)
      fNulls[s * newNullWords + oldCount / 64] |= uint64_t{1} << (oldCount % 64);
  }
  fNullWords = newNullWords;
  return static_cast<int>(oldCount);
}

int TTableData::FindColumn(std::string_view name) const {
  for (size_t i = 0; i < fColumns.size(); ++i)
    if (SameText(fColumns[i].Name, name)) return static_cast<int>(i);
  return -1;
}

uint32_t TTableData::NewSlot() {
  // Stops short of kNoSlot, so that no real slot has the number that means none.
  if (fSlotCount == kNoSlot - 1) throw EDatabaseError("Too many records");
  uint32_t slot = fSlotCount++;
  fCells.resize(fCells.size() + fColumns.size(), 0);
  fNulls.resize(fNulls.size() + fNullWords, ~uint64_t{0});
  return slot;
}

// The count is the total number of slots to make room for, not the number to add.
void TTableData::ReserveSlots(size_t count) {
  fCells.reserve(count * fColumns.size());
  fNulls.reserve(count * fNullWords);
  fOrder.reserve(count);
}

void TTableData::CopySlot(uint32_t from, uint32_t to) {
  if (from == to) return;
  // The old texts are counted while the target's lengths and null bits are still there to read.
  for (int col = 0; col < ColumnCount(); ++col) ReleaseText(to, col);
  // Text cells share the pool bytes: those are never changed in place.
  std::copy_n(fCells.begin() + Index(from, 0), fColumns.size(), fCells.begin() + Index(to, 0));
  std::copy_n(fNulls.begin() + static_cast<size_t>(from) * fNullWords, fNullWords,
              fNulls.begin() + static_cast<size_t>(to) * fNullWords);
}

void TTableData::CopyCell(uint32_t from, uint32_t to, int col) {
  // Copying a cell onto itself must not count its live text as waste.
  if (from == to) return;
  if (IsNull(from, col)) {
    SetNull(to, col);
    return;
  }
  ReleaseText(to, col);
  fCells[Index(to, col)] = fCells[Index(from, col)];
  MarkNotNull(to, col);
}

void TTableData::ClearSlot(uint32_t slot) {
  for (int col = 0; col < ColumnCount(); ++col) SetNull(slot, col);
}

void TTableData::InsertRow(size_t row, uint32_t slot) {
  // A row past the end is appended: row 9 in a table of 3 rows becomes row 3.
  fOrder.insert(fOrder.begin() + static_cast<long>(std::min(row, fOrder.size())), slot);
}

void TTableData::RemoveRow(size_t row) {
  if (row >= fOrder.size()) return;
  uint32_t slot = fOrder[row];
  fOrder.erase(fOrder.begin() + static_cast<long>(row));
  for (int col = 0; col < ColumnCount(); ++col) ReleaseText(slot, col);
  // The slot keeps its place in the arrays with every cell null, so the numbers of other slots do
  // not shift.
  std::fill_n(fNulls.begin() + static_cast<size_t>(slot) * fNullWords, fNullWords, ~uint64_t{0});
}

long TTableData::RowOfSlot(uint32_t slot) const {
  auto it = std::find(fOrder.begin(), fOrder.end(), slot);
  return it == fOrder.end() ? -1 : static_cast<long>(it - fOrder.begin());
}

void TTableData::ClearRows() {
  fOrder.clear();
  fCells.clear();
  fNulls.clear();
  fPool.clear();
  fWaste = 0;
  // Numbering restarts at 0, so slot numbers kept from before no longer name the same records. The
  // columns stay.
  fSlotCount = 0;
}

// Must run before the cell or its null bit is overwritten, since it reads both. The low 32 bits of
// the cell are the length.
void TTableData::ReleaseText(uint32_t slot, int col) {
  TCellKind kind = fColumns[col].Kind;
  if ((kind == TCellKind::Text || kind == TCellKind::Blob) && !IsNull(slot, col))
    fWaste += static_cast<uint32_t>(fCells[Index(slot, col)]);
}

void TTableData::SetNull(uint32_t slot, int col) {
  ReleaseText(slot, col);
  fCells[Index(slot, col)] = 0;
  fNulls[static_cast<size_t>(slot) * fNullWords + col / 64] |= uint64_t{1} << (col % 64);
}

void TTableData::SetRaw(uint32_t slot, int col, uint64_t raw) {
  fCells[Index(slot, col)] = raw;
  MarkNotNull(slot, col);
}

void TTableData::SetText(uint32_t slot, int col, std::string_view text) {
  ReleaseText(slot, col);
  // Offset and length each get 32 bits of a cell, so neither may outgrow them.
  if (text.size() > 0xFFFFFFFFu || fPool.size() + text.size() > 0xFFFFFFFFu)
    throw EDatabaseError("Table too large: the text of a table is limited to 4 GB");
  uint64_t offset = fPool.size();
  fPool.append(text);
  // With 10 bytes in the pool, a 3-byte text is stored as 10 << 32 | 3.
  fCells[Index(slot, col)] = offset << 32 | text.size();
  MarkNotNull(slot, col);
}

bool TTableData::SameCell(uint32_t a, uint32_t b, int col) const {
  bool nullA = IsNull(a, col), nullB = IsNull(b, col);
  // Two nulls are equal, and a null differs from any value, even an empty text.
  if (nullA || nullB) return nullA == nullB;
  TCellKind kind = fColumns[col].Kind;
  if (kind == TCellKind::Text || kind == TCellKind::Blob) return Text(a, col) == Text(b, col);
  return fCells[Index(a, col)] == fCells[Index(b, col)];
}

size_t TTableData::MemoryUsed() const {
  return fCells.capacity() * sizeof(uint64_t) + fNulls.capacity() * sizeof(uint64_t) +
         fOrder.capacity() * sizeof(uint32_t) + fPool.capacity() + fColumns.capacity() * sizeof(TColumn);
}

void TTableData::CompactIfWasteful() {
  // Small tables are left alone: at least 1 MiB must be waste, and more than half the pool. In a 6
  // MiB pool, 2 MiB of waste stays.
  if (fWaste > (1u << 20) && fWaste > fPool.size() / 2) Compact();
}

void TTableData::Compact() {
  std::string pool;
  // Slots can share text, and each release counts it again, so the waste may exceed the pool. The
  // minimum keeps the unsigned subtraction from wrapping.
  pool.reserve(fPool.size() - std::min(fWaste, fPool.size()));
  // Goes through all slots, not the table order, because a slot outside the order can still hold
  // text.
  for (uint32_t slot = 0; slot < fSlotCount; ++slot)
    for (int col = 0; col < ColumnCount(); ++col) {
      TCellKind kind = fColumns[col].Kind;
      if ((kind != TCellKind::Text && kind != TCellKind::Blob) || IsNull(slot, col)) continue;
      std::string_view text = Text(slot, col);
      uint64_t offset = pool.size();
      pool.append(text);
      fCells[Index(slot, col)] = offset << 32 | text.size();
    }
  fPool = std::move(pool);
  fWaste = 0;
}

void TTableData::ShrinkToFit() {
  fCells.shrink_to_fit();
  fNulls.shrink_to_fit();
  fOrder.shrink_to_fit();
  fPool.shrink_to_fit();
}

}  // namespace zdb
