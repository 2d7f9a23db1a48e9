#include "vcl/valedit.h"

#include <algorithm>

#include "rtl/locale_text.h"

RTL_IMPLEMENT_CLASS(TValueListEditor) {
  publish::Align(b);
  publish::Anchors(b);
  publish::Color(b, clWindow);
  b.Set("DisplayOptions", &TValueListEditor::DisplayOptions, &TValueListEditor::SetDisplayOptions,
        {"doColumnTitles", "doAutoColResize", "doKeyColFixed"}, doColumnTitles | doAutoColResize | doKeyColFixed);
  publish::Constraints(b);
  publish::Enabled(b);
  publish::Font(b);
  // With no key option set, the user can edit values but can neither change keys nor delete rows.
  b.Set("KeyOptions", &TValueListEditor::KeyOptions, &TValueListEditor::SetKeyOptions,
        {"keyEdit", "keyAdd", "keyDelete", "keyUnique"}, 0);
  // This default has to match the constructor's options, since a property absent from a form file
  // keeps what the constructor set.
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
    // InsertRow's own change keeps the index; any other, even one made from the event, drops it.
    if (fInsertingIndexed)
      fInsertingIndexed = false;
    else
      fKeyIndexValid = false;
    ClampCurrent();
    Changed(TPeerChange::Items, "Strings"_prop);
    if (!IsLoading()) FireEvent(OnStringsChange, this);
  };
  fTitleCaptions->OnChange = [this](TObject*) { Changed(TPeerChange::Style, "TitleCaptions"_prop); };
  ClampCurrent();
}

TValueListEditor::~TValueListEditor() {
  Destroying();
  // The handlers capture this, and the lists are destroyed only after this body, so they are
  // detached here.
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
  // The old value is kept: renaming the key of "Host=80" to "Port" stores "Port=80".
  fStrings->SetStrings(line, key + fStrings->NameValueSeparator() + fStrings->ValueFromIndex(line));
}

std::string TValueListEditor::Cells(int col, int row) const {
  if (row < FixedRows()) return col < fTitleCaptions->Count() ? fTitleCaptions->Strings(col) : "";
  int line = LineOf(row);
  if (line >= fStrings->Count()) return "";
  return col == 0 ? fStrings->Names(line) : fStrings->ValueFromIndex(line);
}

void TValueListEditor::SetCells(int col, int row, const std::string& value) {
  // Missing captions are padded with empty ones, so column 1 can be set while the list is still
  // empty.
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

void TValueListEditor::IndexKeys() {
  fKeyIndex.clear();
  const char separator = fStrings->NameValueSeparator();
  for (int i = 0; i < fStrings->Count(); ++i) {
    const std::string& line = fStrings->Strings(i);
    size_t at = line.find(separator);
    if (at != std::string::npos) fKeyIndex.insert(AnsiSameTextKey(line.substr(0, at)));
  }
  fKeyIndexLocale = UserLocaleName();
  fKeyIndexSeparator = separator;
  fKeyIndexValid = true;
}

bool TValueListEditor::HasKey(const std::string& key) {
  // A case-sensitive list compares otherwise than the keys do: it is scanned.
  if (fStrings->CaseSensitive()) {
    int row = 0;
    return FindRow(key, row);
  }
  if (!fKeyIndexValid || fKeyIndexSeparator != fStrings->NameValueSeparator() || fKeyIndexLocale != UserLocaleName())
    IndexKeys();
  return fKeyIndex.count(AnsiSameTextKey(key)) != 0;
}

int TValueListEditor::InsertRow(const std::string& key, const std::string& value, bool append) {
  if ((fKeyOptions & keyUnique) && HasKey(key)) throw EListError("A key named '" + key + "' is already in the list");
  std::string line = key + fStrings->NameValueSeparator() + value;
  // The index stays valid through this insertion: the new line's name joins it after.
  const bool indexed = fKeyIndexValid;
  fInsertingIndexed = indexed;
  int index;
  try {
    if (append || fStrings->Count() == 0) {
      index = fStrings->Count();
      fStrings->Add(line);
    } else {
      index = std::clamp(LineOf(Row()), 0, fStrings->Count());
      fStrings->Insert(index, line);
    }
  } catch (...) {
    fInsertingIndexed = false;
    fKeyIndexValid = false;
    throw;
  }
  fInsertingIndexed = false;
  if (indexed && fKeyIndexValid) {
    size_t at = line.find(fKeyIndexSeparator);
    fKeyIndex.insert(AnsiSameTextKey(line.substr(0, at)));
  }
  return index + FixedRows();
}

void TValueListEditor::InsertRows(const std::vector<std::pair<std::string, std::string>>& rows, bool append) {
  // A case-sensitive list is not indexed: one row at a time.
  if (fStrings->CaseSensitive()) {
    for (const auto& [key, value] : rows) InsertRow(key, value, append);
    return;
  }
  const char separator = fStrings->NameValueSeparator();
  std::vector<std::string> lines;
  lines.reserve(rows.size());
  std::unordered_set<std::string> added;
  size_t refused = rows.size();
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string& key = rows[i].first;
    if ((fKeyOptions & keyUnique) && (HasKey(key) || added.count(AnsiSameTextKey(key)) != 0)) {
      refused = i;
      break;
    }
    lines.push_back(key + separator + rows[i].second);
    if (fKeyOptions & keyUnique) added.insert(AnsiSameTextKey(lines.back().substr(0, lines.back().find(separator))));
  }
  // One row at a time, each would go at the current line once the list reaches it and
  // after the last line before that (the first row of an empty list is at both): the
  // first rows in order at the end, the rest above one another at the current line.
  const int count = fStrings->Count();
  int at = count;
  if (!append) {
    const int current = std::max(0, LineOf(Row()));
    at = std::min(current, count);
    const size_t inOrder = std::min(lines.size(), static_cast<size_t>(current - at));
    std::reverse(lines.begin() + static_cast<std::ptrdiff_t>(inOrder), lines.end());
  }
  if (!lines.empty()) {
    fStrings->InsertStrings(at, lines);
    if (fKeyOptions & keyUnique) IndexKeys();
  }
  if (refused < rows.size()) throw EListError("A key named '" + rows[refused].first + "' is already in the list");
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
  // Moving the focus can refuse the edit. It comes before the duplicate check, so the current cell
  // has already moved when that check raises.
  if (!FocusCell(col, row)) return false;
  if (col == 0 && (fKeyOptions & keyUnique)) {
    int other = 0;
    // Retyping a row's own key is allowed: a match on row 2 passes for row 2 but raises for row 3.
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
