// Translation catalogues in the gettext PO format, read and written for the string
// table's translators: one entry a text, its context naming the row it belongs to.
//
// What is read: the header entry, translator and extracted comments, the flags line
// ("#, fuzzy"), msgctxt, msgid and msgstr with their continuation lines and the
// format's escapes. Obsolete entries ("#~") are passed over; plural entries are kept
// but marked, since the string table has no plural texts. Text is UTF-8: a catalogue
// whose header names another charset is refused (msgconv converts it).
#pragma once

#include <string>
#include <vector>

namespace zorv {

struct TPoEntry {
  std::string Context;
  bool HasContext = false;
  std::string Id;
  std::string Str;
  std::vector<std::string> Comments;           // "# " lines, the translator's
  std::vector<std::string> ExtractedComments;  // "#. " lines, the program's notes
  bool Fuzzy = false;
  bool Plural = false;
  int Line = 0;  // where the entry starts, for reports
};

struct TPoCatalogue {
  std::string Header;  // the msgstr of the header entry (msgid ""), fields one a line
  std::vector<TPoEntry> Entries;
};

// Reads a catalogue. Raises EConvertError "name:line: reason" for text that is not a
// PO catalogue, for a duplicate context and msgid, and for a charset other than UTF-8.
TPoCatalogue ParsePo(const std::string& text, const std::string& name);

// The catalogue as PO text: the header first, then each entry, a blank line between.
// Texts with line breaks are written one line of the text per quoted line.
std::string WritePo(const TPoCatalogue& catalogue);

// The value of a header field ("Language"), or "" when the header has none.
std::string PoHeaderField(const std::string& header, const std::string& field);

}  // namespace zorv
