// The value list editor: a two-column grid over name=value lines.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vcl/grids.h"
#include "rtl/strings.h"

enum TKeyOptionFlag : unsigned { keyEdit = 1u << 0, keyAdd = 1u << 1, keyDelete = 1u << 2, keyUnique = 1u << 3 };
using TKeyOptions = unsigned;
enum TDisplayOptionFlag : unsigned { doColumnTitles = 1u << 0, doAutoColResize = 1u << 1, doKeyColFixed = 1u << 2 };
using TDisplayOptions = unsigned;

// Column 0 shows the names (keys), column 1 the values. With column titles the first
// row is the title row; an empty list still shows one empty row, so RowCount is the
// number of lines (at least 1) plus the title row.
class TValueListEditor : public TCustomDrawGrid {
  RTL_DECLARE_CLASS(TValueListEditor, TCustomDrawGrid)
public:
  explicit TValueListEditor(TComponent* owner);
  ~TValueListEditor() override;

  TStrings* Strings() const { return fStrings.get(); }
  void SetStrings(TStrings* strings) { fStrings->Assign(strings); }
  TStrings* TitleCaptions() const { return fTitleCaptions.get(); }
  void SetTitleCaptions(TStrings* captions) { fTitleCaptions->Assign(captions); }
  TKeyOptions KeyOptions() const { return fKeyOptions; }
  void SetKeyOptions(TKeyOptions value) { fKeyOptions = value; }
  TDisplayOptions DisplayOptions() const { return fDisplayOptions; }
  void SetDisplayOptions(TDisplayOptions value);

  int ColCount() const override { return 2; }
  int RowCount() const override;
  int FixedRows() const override { return (fDisplayOptions & doColumnTitles) ? 1 : 0; }

  // The key of a row (the title row gives the key column's title); "" past the lines.
  std::string Keys(int row) const;
  void SetKeys(int row, const std::string& key);
  // The value of the first line with that key ("" when there is none).
  std::string Values(const std::string& key) const { return fStrings->Values(key); }
  void SetValues(const std::string& key, const std::string& value) { fStrings->SetValues(key, value); }
  std::string Cells(int col, int row) const;
  void SetCells(int col, int row, const std::string& value);
  // The row of the first line with that key; false when there is none.
  bool FindRow(const std::string& key, int& row) const;

  // Inserts key=value at the current row (the current row then holds it), or after
  // the last line with append; returns its row. With keyUnique a key already listed
  // raises EListError.
  int InsertRow(const std::string& key, const std::string& value, bool append);
  // InsertRow of each row in turn, as one change to the lines (one OnStringsChange): the
  // lines end in the same order, and a key already listed raises EListError once the rows
  // before it are in. The lines after the current row move once, not once a row.
  void InsertRows(const std::vector<std::pair<std::string, std::string>>& rows, bool append);
  void DeleteRow(int row);

  // The user's edits: the current cell moves there first (OnSelectCell), then the
  // text is taken. Keys need keyEdit, deleting keyDelete; false when the editor refuses.
  bool UserEditCell(int col, int row, const std::string& text);
  bool UserDeleteRow(int row);

  TNotifyEvent OnStringsChange;

private:
  int LineOf(int row) const { return row - FixedRows(); }
  // Whether a line has that key, as FindRow finds it, through the index of keys.
  bool HasKey(const std::string& key);
  void IndexKeys();


  std::unique_ptr<TStringList> fStrings;
  std::unique_ptr<TStringList> fTitleCaptions;
  TKeyOptions fKeyOptions = 0;
  TDisplayOptions fDisplayOptions = doColumnTitles | doAutoColResize | doKeyColFixed;
  // The locale's comparison keys of the lines' names, so a unique key is checked without
  // comparing it with every line. Any change to the lines other than InsertRow's own
  // drops it; it is rebuilt when the locale or the separator has changed since.
  std::unordered_set<std::string> fKeyIndex;
  bool fKeyIndexValid = false;
  bool fInsertingIndexed = false;
  std::string fKeyIndexLocale;
  char fKeyIndexSeparator = '=';
};
