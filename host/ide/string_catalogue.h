// The package's string table as a translation catalogue: `zorv strings export` writes
// it as a gettext PO file, `zorv strings import` writes a translated catalogue back.
//
// One entry a text: msgctxt is the row's form name, ".", its key (the resource holder's
// DS_COMP, so menu rows begin with the dot); msgid is the text the package ships for
// that row (the row's own text when the package ships none); msgstr is the table's text
// where it differs from the shipped one. Rows are matched by context with the letters a
// to z compared without regard to case, as the harvester matches them.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "host/ide/po_file.h"

namespace zorv {

struct TStringRow {
  std::string Form, Key, Text;
};

std::string StringContext(const TStringRow& row);

// The rows of a string table file's data packet, in file order.
std::vector<TStringRow> ReadStringRows(const std::string& packetBytes, const std::string& name);
// The string table as the package ships it (compiled in).
std::vector<TStringRow> ShippedStringRows();

// The string table of the installed package: ZORVIDEx_msg.xml beside ZORVIDEx_1.bpl as
// the IDE's known packages name it; "" when the package is not among them.
std::string PackageStringTablePath();

struct TExportOptions {
  std::string Language;       // the catalogue's Language header; none when empty
  bool AllTranslated = false;  // every text is a translation, those equal to the source included
};

// One entry per context, in table order; the last row of a context gives its text, as
// the string lookup takes the last. A row with no text to translate (empty source and
// empty text) gives no entry.
TPoCatalogue StringTableToPo(const std::vector<TStringRow>& table, const std::vector<TStringRow>& shipped,
                            const TExportOptions& options);

// zorv strings export: 0 when the catalogue was written.
int ExportStrings(const std::string& tablePath, const std::string& poPath, const TExportOptions& options,
                  std::ostream& out, std::ostream& err);
// zorv strings import: every row whose context the catalogue names takes the entry's
// msgstr (its msgid when the msgstr is empty); fuzzy entries are left out, and entries
// whose context no row has are reported. The table file is written (atomically) only
// when a text changed. 0 when the catalogue was read and the table written.
int ImportStrings(const std::string& tablePath, const std::string& poPath, std::ostream& out, std::ostream& err);

}  // namespace zorv
