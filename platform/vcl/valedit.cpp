#include "vcl/valedit.h"

#include <algorithm>

RTL_IMPLEMENT_CLASS(TValueListEditor) {
  publish::Align(b);
  publish::Anchors(b);
  publish::Color(b, clWindow);
  b.Set("DisplayOptions", &TValueListEditor::DisplayOptions, &TValueListEditor::SetDisplayOptions,
        {"doColumnTitles", "doAutoColResize", "doKeyColFixed"}, doColumnTitles | doAutoColResize | doKeyColFixed);
  publish::Constraints(b);
  publish::Enabled(b);
  publish::Font(b);
  b.Set("KeyOptions", &TValueListEditor::KeyOptions, &TValueListEditor::SetKeyOptions,
        {"keyEdit", "keyAdd", "keyDelete", "keyUnique"}, 0);
  b.Set("Options", &TCustomGrid::Options, &TCustomGrid::SetOptions, GridOptionNames(),
        goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goColSizing | goEditing | goAlwaysShowEditor |
            goThumbTracking);
  publish::ParentFont(b);
  publish::ParentShowHint(b);
  publish::ShowHint(b);
  b.SubObject<TStrings>("Strings", &TValueListEditor::Strings);
  publish::TabOrder(b);
  publish::TabStop(b, true);
  b.SubObject<TStrings>("TitleCaptions", &TValueListEditor::TitleCaptions);
  publish::Visible(b);
  publish::ClickEvents(b);
  publish::FocusEvents(b);
  publish::KeyEvents(b);
  publish::MouseEvents(b);
  b.Event<TSelectCellEvent>("OnSelectCell", &TCustomDrawGrid::OnSelectCell);
  b.Event<TNotifyEvent>("OnStringsChange", &TValueListEditor::OnStringsChange);
}

TValueListEditor::TValueListEditor(TComponent* owner)
    : TCustomDrawGrid(owner), fStrings(std::make_unique<TStringList>()), fTitleCaptions(std::make_unique<TStringList>()) {
  SetBounds(0, 0, 306, 300);
  SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goColSizing | goEditing |
             goAlwaysShowEditor | goThumbTracking);
  SetFixedCols(0);
  fTitleCaptions->Add("Key");
  fTitleCaptions->Add("Value");
  fStrings->OnChange = [this](TObject*) {
    ClampCurrent();
    Changed(TPeerChange::Items, "Strings"_prop);
    if (!IsLoading()) FireEvent(OnStringsChange, this);
  };
  fTitleCaptions->OnChange = [this](TObject*) { Changed(TPeerChange::Style, "TitleCaptions"_prop); };
  ClampCurrent();
}

TValueListEditor::~TValueListEditor() {
  Destroying();
  fStrings->OnChange = nullptr;
  fTitleCaptions->OnChange = nullptr;
}

void TValueListEditor::SetDisplayOptions(TDisplayOptions value) {
  if (value == fDisplayOptions) return;
  fDisplayOptions = value;
  ClampCurrent();
  Changed(TPeerChange::Style, "DisplayOptions"_prop);
}

int TValueListEditor::RowCount() const { return std::max(1, fStrings->Count()) + FixedRows(); }

std::string TValueListEditor::Keys(int row) const {
  if (row < FixedRows()) return fTitleCaptions->Count() > 0 ? fTitleCaptions->Strings(0) : "";
  int line = LineOf(row);
  return line < fStrings->Count() ? fStrings->Names(line) : "";
}

void TValueListEditor::SetKeys(int row, const std::string& key) {
  int line = LineOf(row);
  if (line < 0 || line >= fStrings->Count()) throw EListError("List index out of bounds (" + std::to_string(row) + ")");
  fStrings->SetStrings(line, key + fStrings->NameValueSeparator() + fStrings->ValueFromIndex(line));
}

std::string TValueListEditor::Cells(int col, int row) const {
  if (row < FixedRows()) return col < fTitleCaptions->Count() ? fTitleCaptions->Strings(col) : "";
  int line = LineOf(row);
  if (line >= fStrings->Count()) return "";
  return col == 0 ? fStrings->Names(line) : fStrings->ValueFromIndex(line);
}

void TValueListEditor::SetCells(int col, int row, const std::string& value) {
  if (row < FixedRows()) {
    while (fTitleCaptions->Count() <= col) fTitleCaptions->Add("");
    fTitleCaptions->SetStrings(col, value);
    return;
  }
  if (col == 0) {
    SetKeys(row, value);
    return;
  }
  int line = LineOf(row);
  if (line < 0 || line >= fStrings->Count()) throw EListError("List index out of bounds (" + std::to_string(row) + ")");
  fStrings->SetStrings(line, fStrings->Names(line) + fStrings->NameValueSeparator() + value);
}

bool TValueListEditor::FindRow(const std::string& key, int& row) const {
  int line = fStrings->IndexOfName(key);
  row = line < 0 ? -1 : line + FixedRows();
  return line >= 0;
}

int TValueListEditor::InsertRow(const std::string& key, const std::string& value, bool append) {
  int existing = 0;
  if ((fKeyOptions & keyUnique) && FindRow(key, existing))
    throw EListError("A key named '" + key + "' is already in the list");
  std::string line = key + fStrings->NameValueSeparator() + value;
  int index;
  if (append || fStrings->Count() == 0) {
    index = fStrings->Count();
    fStrings->Add(line);
  } else {
    index = std::clamp(LineOf(Row()), 0, fStrings->Count());
    fStrings->Insert(index, line);
  }
  return index + FixedRows();
}

void TValueListEditor::DeleteRow(int row) {
  int line = LineOf(row);
  if (line < 0 || line >= fStrings->Count()) throw EListError("List index out of bounds (" + std::to_string(row) + ")");
  fStrings->Delete(line);
}

bool TValueListEditor::UserEditCell(int col, int row, const std::string& text) {
  if (!(Options() & goEditing)) return false;
  if (col == 0 && !(fKeyOptions & keyEdit)) return false;
  if (LineOf(row) < 0 || LineOf(row) >= fStrings->Count()) return false;
  if (!FocusCell(col, row)) return false;
  if (col == 0 && (fKeyOptions & keyUnique)) {
    int other = 0;
    if (FindRow(text, other) && other != row) throw EListError("A key named '" + text + "' is already in the list");
  }
  SetCells(col, row, text);
  return true;
}

bool TValueListEditor::UserDeleteRow(int row) {
  if (!(fKeyOptions & keyDelete)) return false;
  if (LineOf(row) < 0 || LineOf(row) >= fStrings->Count()) return false;
  if (!FocusCell(Col(), row)) return false;
  DeleteRow(row);
  return true;
}
