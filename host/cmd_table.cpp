// zorv table FILE [--filter TEXT] [--fields]: shows a table file's fields and the rows
// that pass a filter, one row a line, without ever writing the file.
#include <iostream>
#include <memory>
#include <string>

#include "host/cli.h"
#include "db/client_dataset.h"

namespace {

// One value on one line: backslashes, tabs and line breaks are written as escapes.
std::string OneLine(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      // The backslash is doubled so that the output stays unambiguous: a real tab prints as \t,
      // while a backslash followed by the letter t prints as \\t.
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
  return out;
}

// Both paths return 0 and nothing is caught here, so an exception from opening or filtering goes
// on to the caller.
int ShowTable(const std::string& file, const std::string& filter, bool fieldsOnly) {
  // The dataset is never deleted by hand: its owner frees it on return, and also when an exception
  // leaves the function.
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* table = new TClientDataSet(owner.get());
  table->SetName("table");
  table->SetFileName(file);
  // Set before Open, so that the file is opened for reading from the start.
  table->SetReadOnly(true);
  table->Open();
  // This path returns before the filter is set, so --filter has no effect together with --fields.
  if (fieldsOnly) {
    for (int i = 0; i < table->FieldCount(); ++i) {
      TField* field = table->Fields()[i];
      std::cout << field->FieldName() << '\t' << FieldTypeName(field->DataType());
      // The size column is left out when it is zero, so a line has two or three columns.
      if (field->Size() > 0) std::cout << '\t' << field->Size();
      std::cout << '\n';
    }
    return 0;
  }
  if (!filter.empty()) {
    table->SetFilter(filter);
    table->SetFiltered(true);
  }
  // The header is printed even when no row passes the filter.
  for (int i = 0; i < table->FieldCount(); ++i) std::cout << (i ? "\t" : "") << table->Fields()[i]->FieldName();
  std::cout << '\n';
  for (table->First(); !table->Eof(); table->Next()) {
    for (int i = 0; i < table->FieldCount(); ++i) std::cout << (i ? "\t" : "") << OneLine(table->Fields()[i]->AsString());
    std::cout << '\n';
  }
  return 0;
}

[[maybe_unused]] const bool registered = zorv::RegisterCommand(
    {"table", "Print a table file's fields and the rows that pass a filter", [](CLI::App& command) {
       // Shared pointers, because parsing fills them and the returned action reads them after this
       // lambda has ended.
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
