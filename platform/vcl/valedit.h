// The value list editor: a two-column grid over name=value lines.
#pragma once

#include <memory>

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
  void DeleteRow(int row);

  // The user's edits: the current cell moves there first (OnSelectCell), then the
  // text is taken. Keys need keyEdit, deleting keyDelete; false when the editor refuses.
  bool UserEditCell(int col, int row, const std::string& text);
  bool UserDeleteRow(int row);

  TNotifyEvent OnStringsChange;

private:
  int LineOf(int row) const { return row - FixedRows(); }

  std::unique_ptr<TStringList> fStrings;
  std::unique_ptr<TStringList> fTitleCaptions;
  TKeyOptions fKeyOptions = 0;
  TDisplayOptions fDisplayOptions = doColumnTitles | doAutoColResize | doKeyColFixed;
};
