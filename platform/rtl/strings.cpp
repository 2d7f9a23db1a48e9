/*
 * Keeps ordered lines of text, each paired with an object pointer, and turns them into and out of
 * plain, delimited and name-value text. TStrings builds nearly all of this on a few virtual calls
 * (Count, Strings, Insert, Delete, Clear), so its versions work through copies, deletes and
 * inserts; TStringList stores the items and overrides what it can do in place. Compound edits run
 * between BeginUpdate and EndUpdate, which fold their notifications into one pair. A sorted
 * TStringList relies on its items staying in CompareStrings order, since lookups and adds then use
 * a binary search.
 */
#include "rtl/strings.h"

#include <algorithm>

#include "rtl/exceptions.h"
#include "rtl/text.h"

RTL_IMPLEMENT_CLASS(TStrings) {}
RTL_IMPLEMENT_CLASS(TStringList) {}

namespace {

// The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 letters, would be
// negative and count as blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Blanks that end a token of delimited text (NUL is a character of the text here).
bool IsSkippable(char c) { return c != '\0' && IsBlank(c); }

}  // namespace

// ---- TStrings -----------------------------------------------------------------------

void TStrings::IndexError(int index) const {
  throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}

void TStrings::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) IndexError(index);
}

// Replaces by delete and insert, so the object is read first and handed back. That read also
// checks the index before an update begins.
void TStrings::SetStrings(int index, const std::string& s) {
  TObject* object = Objects(index);
  BeginUpdate();
  try {
    Delete(index);
    InsertObject(index, s, object);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// The base class stores no objects: reads give null and SetObjects drops its argument, but both
// still raise on a bad index.
TObject* TStrings::Objects(int index) const {
  CheckIndex(index);
  return nullptr;
}

void TStrings::SetObjects(int index, TObject*) { CheckIndex(index); }

int TStrings::Add(const std::string& s) {
  int index = Count();
  Insert(index, s);
  return index;
}

int TStrings::AddObject(const std::string& s, TObject* object) {
  int index = Add(s);
  SetObjects(index, object);
  return index;
}

void TStrings::AddStrings(const TStrings* strings) {
  if (strings == nullptr) return;
  // Copy first: strings may be this list.
  std::vector<std::pair<std::string, TObject*>> lines;
  for (int i = 0; i < strings->Count(); ++i) lines.emplace_back(strings->Strings(i), strings->Objects(i));
  BeginUpdate();
  try {
    for (const auto& [text, object] : lines) AddObject(text, object);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::InsertObject(int index, const std::string& s, TObject* object) {
  Insert(index, s);
  SetObjects(index, object);
}

// Both lines and objects are copied before the first write, which would overwrite one of them. The
// objects need their own swap because SetStrings keeps the object already at the index.
void TStrings::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  if (index1 == index2) return;
  BeginUpdate();
  try {
    std::string s1 = Strings(index1), s2 = Strings(index2);
    TObject* o1 = Objects(index1);
    TObject* o2 = Objects(index2);
    SetStrings(index1, s2);
    SetObjects(index1, o2);
    SetStrings(index2, s1);
    SetObjects(index2, o1);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// newIndex is the line's place once it has been taken out: with A, B, C, D, Move(0, 2) deletes A,
// then inserts it at 2 of B, C, D, giving B, C, A, D.
void TStrings::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  BeginUpdate();
  try {
    std::string s = Strings(curIndex);
    TObject* object = Objects(curIndex);
    Delete(curIndex);
    InsertObject(newIndex, s, object);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

int TStrings::IndexOf(const std::string& s) const {
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(Strings(i), s) == 0) return i;
  return -1;
}

// The name ends at the first separator, so with '=' the line "a=b=c" has name "a" and value "b=c".
// Lines without a separator are passed over, and the first match wins.
int TStrings::IndexOfName(const std::string& name) const {
  for (int i = 0; i < Count(); ++i) {
    std::string line = Strings(i);
    size_t at = line.find(fNameValueSeparator);
    if (at != std::string::npos && CompareStrings(line.substr(0, at), name) == 0) return i;
  }
  return -1;
}

int TStrings::IndexOfObject(const TObject* object) const {
  for (int i = 0; i < Count(); ++i)
    if (Objects(i) == object) return i;
  return -1;
}

// Compares the texts exactly, without CompareStrings, so case counts here even in a list that
// ignores it. Objects are not compared.
bool TStrings::Equals(const TStrings* other) const {
  if (other == nullptr || other->Count() != Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (Strings(i) != other->Strings(i)) return false;
  return true;
}

std::string TStrings::Names(int index) const {
  std::string line = Strings(index);
  size_t at = line.find(fNameValueSeparator);
  return at == std::string::npos ? std::string() : line.substr(0, at);
}

std::string TStrings::Values(const std::string& name) const {
  int index = IndexOfName(name);
  return index < 0 ? std::string() : ValueFromIndex(index);
}

// An empty value removes the line, so a name can't be stored with an empty value this way; Values
// gives an empty text for a missing name as well.
void TStrings::SetValues(const std::string& name, const std::string& value) {
  int index = IndexOfName(name);
  if (value.empty()) {
    if (index >= 0) Delete(index);
    return;
  }
  std::string line = name + fNameValueSeparator + value;
  if (index < 0) Add(line);
  else SetStrings(index, line);
}

std::string TStrings::ValueFromIndex(int index) const {
  std::string line = Strings(index);
  size_t at = line.find(fNameValueSeparator);
  return at == std::string::npos ? std::string() : line.substr(at + 1);
}

void TStrings::SetValueFromIndex(int index, const std::string& value) {
  SetStrings(index, Names(index) + fNameValueSeparator + value);
}

// Each line gets a break, the last included, so a single empty line differs from an empty list.
std::string TStrings::Text() const {
  std::string text;
  for (int i = 0; i < Count(); ++i) {
    text += Strings(i);
    text += fLineBreak;
  }
  return text;
}

// Accepts CR, LF and CR LF as breaks. A break at the very end adds no empty line: "a\r\n\nb\n"
// gives "a", "" and "b".
void TStrings::SetText(const std::string& text) {
  BeginUpdate();
  try {
    Clear();
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find_first_of("\r\n", start);
      if (end == std::string::npos) {
        Add(text.substr(start));
        break;
      }
      Add(text.substr(start, end - start));
      start = end + 1;
      // CR LF is one break; without this step its LF would add an empty line.
      if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

std::string TStrings::DelimitedText() const {
  // A lone empty line is written as two quote characters, as empty text would read back as no
  // lines. Two empty lines need no quotes: the delimiter between them is enough.
  if (Count() == 1 && Strings(0).empty()) return std::string(2, fQuoteChar);
  std::string text;
  for (int i = 0; i < Count(); ++i) {
    std::string line = Strings(i);
    bool quote = std::any_of(line.begin(), line.end(),
                             [&](char c) { return IsBlank(c) || c == fDelimiter || c == fQuoteChar; });
    if (i > 0) text += fDelimiter;
    text += quote ? QuotedStr(line, fQuoteChar) : line;
  }
  return text;
}

// Blanks outside quotes separate items just as the delimiter does, and a doubled quote inside
// quotes stands for one. With ',' and '"', the text a "b ""c""",d gives three lines: a, then b
// "c", then d. A quoted item without a closing quote runs to the end of the text.
void TStrings::SetDelimitedText(const std::string& text) {
  BeginUpdate();
  try {
    Clear();
    size_t p = 0, n = text.size();
    while (p < n && IsSkippable(text[p])) ++p;
    while (p < n) {
      std::string item;
      if (text[p] == fQuoteChar) {
        ++p;
        while (p < n) {
          if (text[p] == fQuoteChar) {
            if (p + 1 < n && text[p + 1] == fQuoteChar) {
              item += fQuoteChar;
              p += 2;
              continue;
            }
            ++p;
            break;
          }
          item += text[p++];
        }
      } else {
        size_t start = p;
        while (p < n && !IsSkippable(text[p]) && text[p] != fDelimiter) ++p;
        item = text.substr(start, p - start);
      }
      Add(item);
      while (p < n && IsSkippable(text[p])) ++p;
      if (p < n && text[p] == fDelimiter) {
        // A delimiter as the last character is followed by one more, empty item: "a," gives "a"
        // and "". The loop would end without adding it.
        if (p + 1 == n) Add("");
        ++p;
        while (p < n && IsSkippable(text[p])) ++p;
      }
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Works on a copy because the delimiter and quote must change for the call, and this list is
// const.
std::string TStrings::CommaText() const {
  TStringList copy;
  copy.Assign(this);
  copy.SetDelimiter(',');
  copy.SetQuoteChar('"');
  return copy.DelimitedText();
}

// Borrows this list's own delimiter and quote for the parse, so both are put back on the normal
// path and when parsing raises.
void TStrings::SetCommaText(const std::string& text) {
  char delimiter = fDelimiter, quote = fQuoteChar;
  fDelimiter = ',';
  fQuoteChar = '"';
  try {
    SetDelimitedText(text);
  } catch (...) {
    fDelimiter = delimiter;
    fQuoteChar = quote;
    throw;
  }
  fDelimiter = delimiter;
  fQuoteChar = quote;
}

std::vector<std::string> TStrings::ToVector() const {
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(Count()));
  for (int i = 0; i < Count(); ++i) lines.push_back(Strings(i));
  return lines;
}

// When the notification raises, the count is still 0 and no EndUpdate is owed; that is why callers
// put this call before their try block.
void TStrings::BeginUpdate() {
  // The state changes while the count is still 0, so the first notification goes out.
  if (fUpdateCount == 0) SetUpdateState(true);
  ++fUpdateCount;
}

// The count drops before the state changes, so Changed sees 0 and lets OnChange out. Only the
// outermost call notifies, and a call without a BeginUpdate does nothing.
void TStrings::EndUpdate() {
  if (fUpdateCount == 0) return;
  if (--fUpdateCount == 0) SetUpdateState(false);
}

// Copies lines and object pointers, not settings such as the delimiter or sorting. A sorted target
// therefore places the lines by its own order and duplicate rule.
void TStrings::Assign(const TPersistent* source) {
  const auto* strings = dynamic_cast<const TStrings*>(source);
  if (strings == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  // Clear would empty the source too.
  if (strings == this) return;
  BeginUpdate();
  try {
    Clear();
    AddStrings(strings);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

int TStrings::CompareStrings(const std::string& a, const std::string& b) const { return AnsiCompareText(a, b); }

// ---- TStringList --------------------------------------------------------------------

TStringList::~TStringList() {
  // No notifications while the list goes away.
  OnChange = nullptr;
  OnChanging = nullptr;
}

std::string TStringList::Strings(int index) const {
  CheckIndex(index);
  return fItems[static_cast<size_t>(index)].Text;
}

// Guards the edits where the caller picks a line's place or replaces its text, as either could
// break the order Find needs. Add needs no guard because it finds the place itself.
void TStringList::CheckUnsorted() const {
  if (fSorted) throw EStringListError("Operation not allowed on sorted string list");
}

void TStringList::SetStrings(int index, const std::string& s) {
  CheckUnsorted();
  CheckIndex(index);
  Changing();
  fItems[static_cast<size_t>(index)].Text = s;
  Changed();
}

TObject* TStringList::Objects(int index) const {
  CheckIndex(index);
  return fItems[static_cast<size_t>(index)].Object;
}

// Allowed on a sorted list, since the order depends on the texts alone.
void TStringList::SetObjects(int index, TObject* object) {
  CheckIndex(index);
  Changing();
  fItems[static_cast<size_t>(index)].Object = object;
  Changed();
}

int TStringList::Add(const std::string& s) { return AddObject(s, nullptr); }

// Unsorted, the line goes to the end. Sorted, Find sets index to the insertion place even when it
// returns false. With dupIgnore the existing line's index is returned and the new object is not
// stored; with dupAccept the new line goes in front of its equals.
int TStringList::AddObject(const std::string& s, TObject* object) {
  int index = Count();
  if (fSorted && Find(s, index)) {
    switch (fDuplicates) {
      case TDuplicates::dupIgnore: return index;
      case TDuplicates::dupError: throw EStringListError("String list does not allow duplicates");
      case TDuplicates::dupAccept: break;
    }
  }
  InsertItem(index, s, object);
  return index;
}

void TStringList::Insert(int index, const std::string& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const std::string& s, TObject* object) {
  CheckUnsorted();
  if (index < 0 || index > Count()) IndexError(index);
  InsertItem(index, s, object);
}

// Does no checks: callers must pass an index from 0 to Count() and, in a sorted list, the one Find
// gave.
void TStringList::InsertItem(int index, const std::string& s, TObject* object) {
  Changing();
  fItems.insert(fItems.begin() + index, Item{s, object});
  Changed();
}

// Inserts the block with one pair of notifications and null objects. The items are built before
// Changing, so a failure while copying the texts leaves the list as it was and notifies nobody.
void TStringList::InsertStrings(int index, const std::vector<std::string>& lines) {
  CheckUnsorted();
  if (index < 0 || index > Count()) IndexError(index);
  if (lines.empty()) return;
  std::vector<Item> items;
  items.reserve(lines.size());
  for (const std::string& line : lines) items.push_back(Item{line, nullptr});
  Changing();
  fItems.insert(fItems.begin() + index, std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
  Changed();
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  Changing();
  fItems.erase(fItems.begin() + index);
  Changed();
}

void TStringList::Clear() {
  if (fItems.empty()) return;
  Changing();
  fItems.clear();
  Changed();
}

void TStringList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  Changing();
  std::swap(fItems[static_cast<size_t>(index1)], fItems[static_cast<size_t>(index2)]);
  Changed();
}

int TStringList::IndexOf(const std::string& s) const {
  if (!fSorted) return TStrings::IndexOf(s);
  int index = -1;
  return Find(s, index) ? index : -1;
}

// Needs items in CompareStrings order and does not check that. In a, c, c, e a search for c
// narrows to index 1, the first of the equals, and returns true; a search for d returns false with
// index 3, where d belongs.
bool TStringList::Find(const std::string& s, int& index) const {
  // Binary search for the first line not less than s.
  int low = 0, high = Count();
  while (low < high) {
    int mid = low + (high - low) / 2;
    if (CompareStrings(fItems[static_cast<size_t>(mid)].Text, s) < 0) low = mid + 1;
    else high = mid;
  }
  index = low;
  return low < Count() && CompareStrings(fItems[static_cast<size_t>(low)].Text, s) == 0;
}

void TStringList::Sort() {
  CustomSort([](TStringList* list, int a, int b) { return list->CompareStrings(list->Strings(a), list->Strings(b)); });
}

// The sort is stable, so lines that compare equal keep their order. The comparison must not change
// the list, as the indexes it gets refer to the items before any move.
void TStringList::CustomSort(const std::function<int(TStringList* list, int index1, int index2)>& compare) {
  if (fItems.size() < 2) return;
  // Sort a permutation so the comparison sees the lines by their current index.
  std::vector<int> order(fItems.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(this, a, b) < 0; });
  // Comes after the sort, so a comparison that raises leaves the list untouched and unannounced.
  Changing();
  std::vector<Item> sorted;
  sorted.reserve(fItems.size());
  // Each entry of order is the old index of the line that goes next: c, a, b gives order 1, 2, 0
  // and so a, b, c.
  for (int i : order) sorted.push_back(std::move(fItems[static_cast<size_t>(i)]));
  fItems = std::move(sorted);
  Changed();
}

void TStringList::SetSorted(bool sorted) {
  if (sorted == fSorted) return;
  // Sorting comes before the flag is set, so the flag stays off if the sort raises. Switching it
  // off leaves the lines as they stand.
  if (sorted) Sort();
  fSorted = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
  if (caseSensitive == fCaseSensitive) return;
  fCaseSensitive = caseSensitive;
  // The flag decides how CompareStrings orders lines, so a sorted list must be sorted anew or Find
  // would search by the wrong order.
  if (fSorted) Sort();
}

void TStringList::Changed() {
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::SetUpdateState(bool updating) {
  if (updating) Changing();
  else Changed();
}

int TStringList::CompareStrings(const std::string& a, const std::string& b) const {
  return fCaseSensitive ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}
