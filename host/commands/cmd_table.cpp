// zorv table FILE [--filter TEXT] [--fields]: shows a table file's fields and the rows
// that pass a filter, one row a line, without ever writing the file.
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "host/commands/cli.h"
#include "db/client_dataset.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"

namespace {

// A byte written as \xNN.
void AppendByteEscape(std::string& out, unsigned char byte) {
  static const char kHex[] = "0123456789ABCDEF";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

// Appends one value as one line of text: backslashes, tabs and line breaks are written as
// escapes, and so are the other control characters and the bytes that are no UTF-8 text
// (a binary blob's), as \xNN, so a reader of the output never meets a raw byte of them.
void AppendOneLine(std::string& out, std::string_view text) {
  for (size_t pos = 0; pos < text.size();) {
    // Runs of printable ASCII, most of a table's text, go in whole.
    const size_t plain = pos;
    while (pos < text.size() && text[pos] >= 0x20 && text[pos] < 0x7F && text[pos] != '\\') ++pos;
    out.append(text, plain, pos - plain);
    if (pos >= text.size()) break;
    const size_t start = pos;
    const unsigned char c = static_cast<unsigned char>(text[pos]);
    if (c >= 0x80) {
      if (NextUtf8Char(text, pos) >= 0) {
        out.append(text, start, pos - start);
      } else {
        for (size_t i = start; i < pos; ++i) AppendByteEscape(out, static_cast<unsigned char>(text[i]));
      }
      continue;
    }
    ++pos;
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default:
        if (c < 0x20 || c == 0x7F) AppendByteEscape(out, c);
        else out += static_cast<char>(c);
    }
  }
}

// A table that cannot be read fails with an error naming its file ("FILE: Invalid data
// packet: ..."), a file error: exit code 2.
void OpenNamingTheFile(TClientDataSet& table, const std::string& file) {
  try {
    table.Open();
  } catch (const EDatabaseError& e) {
    const std::string& reason = e.Message();
    throw EFOpenError(reason.find(file) != std::string::npos ? reason : file + ": " + reason);
  }
}

int ShowTable(const std::string& file, const std::string& filter, bool fieldsOnly) {
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* table = new TClientDataSet(owner.get());
  table->SetName("table");
  table->SetFileName(file);
  table->SetReadOnly(true);
  OpenNamingTheFile(*table, file);
  if (fieldsOnly) {
    for (int i = 0; i < table->FieldCount(); ++i) {
      TField* field = table->Fields()[i];
      std::cout << field->FieldName() << '\t' << FieldTypeName(field->DataType());
      if (field->Size() > 0) std::cout << '\t' << field->Size();
      std::cout << '\n';
    }
    return 0;
  }
  if (!filter.empty()) {
    table->SetFilter(filter);
    table->SetFiltered(true);
  }
  for (int i = 0; i < table->FieldCount(); ++i) std::cout << (i ? "\t" : "") << table->Fields()[i]->FieldName();
  std::cout << '\n';
  // Each row is made as one line and written at once: a table of a million rows would
  // otherwise spend more time in the stream's insertions than in reading the file.
  std::string line;
  for (table->First(); !table->Eof(); table->Next()) {
    line.clear();
    for (int i = 0; i < table->FieldCount(); ++i) {
      if (i > 0) line += '\t';
      // Text as it is stored, other values as their text.
      const TField* field = table->Fields()[i];
      std::string_view text;
      if (field->StoredText(text)) AppendOneLine(line, text);
      else AppendOneLine(line, field->AsString());
    }
    line += '\n';
    std::cout.write(line.data(), static_cast<std::streamsize>(line.size()));
  }
  return 0;
}

[[maybe_unused]] const bool registered = zorv::RegisterCommand(
    {"table", "Print a table file's fields and the rows that pass a filter", [](CLI::App& command) {
       auto file = std::make_shared<std::string>();
       auto filter = std::make_shared<std::string>();
       auto fields = std::make_shared<bool>(false);
       command.add_option("FILE", *file, "The table file (an XML data packet)")->required();
       command.add_option("--filter", *filter, "Show only the rows for which this filter text is true");
       command.add_flag("--fields", *fields, "Print the fields (name, type, size) instead of the rows");
       return [file, filter, fields] { return ShowTable(*file, *filter, *fields); };
     },
     "zorv table package/data/ZORVIDEx_Nom.xml --filter \"NM_CLASSE = 'TButton'\""});

}  // namespace
