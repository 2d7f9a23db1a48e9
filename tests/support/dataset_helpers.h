// Fixtures of the dataset tests: table files written from a few inline lines into a
// folder of their own, a form-like owner, and helpers that show a dataset's rows.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "db/client_dataset.h"
#include "tests/support/packet_text.h"
#include "tests/support/temp_folder.h"

namespace zdb_test {

inline const char* kSnippetFields =
    "<FIELD attrname=\"id_tipo_cs\" fieldtype=\"i4\"/>"
    "<FIELD attrname=\"ds_code_Snipplet\" fieldtype=\"string\" WIDTH=\"200\"/>"
    "<FIELD attrname=\"tx_code_snipplet\" fieldtype=\"string\" WIDTH=\"5000\"/>";

inline std::string SnippetRow(int group, const std::string& description, const std::string& text = "x") {
  return "<ROW id_tipo_cs=\"" + std::to_string(group) + "\" ds_code_Snipplet=\"" + description +
         "\" tx_code_snipplet=\"" + text + "\"/>";
}

class TableFileTest : public ::testing::Test {
protected:
  void SetUp() override { fOwner = new TComponent(nullptr); }
  void TearDown() override { delete fOwner; }

  std::string Path(const std::string& name) const { return fDir + "/" + name; }
  std::string WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  }
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A client dataset owned by the test's form-like owner, on a file of the folder.
  TClientDataSet* NewTable(const std::string& name, const std::string& file) {
    auto* table = new TClientDataSet(fOwner);
    table->SetName(name);
    table->SetFileName(Path(file));
    return table;
  }
  TClientDataSet* OpenTable(const std::string& file, const std::string& bytes) {
    WriteFile(file, bytes);
    TClientDataSet* table = NewTable("cds_" + std::to_string(++fCount), file);
    table->Open();
    return table;
  }

  zorv_test::TempFolder fFolder{"zorv_db"};
  std::string fDir = fFolder.Path().string();
  TComponent* fOwner = nullptr;
  int fCount = 0;
};

// The records shown, from the first, each as its fields' texts joined by '|'.
// The cursor is left on the first record.
inline std::vector<std::string> ShownRows(TDataSet* table) {
  std::vector<std::string> rows;
  table->First();
  while (!table->Eof()) {
    std::string row;
    for (int i = 0; i < table->FieldCount(); ++i) {
      if (i > 0) row += '|';
      row += table->Fields()[i]->AsString();
    }
    rows.push_back(row);
    table->Next();
  }
  table->First();
  return rows;
}

// The values of one field over the records shown.
inline std::vector<std::string> Column(TDataSet* table, const std::string& field) {
  std::vector<std::string> values;
  table->First();
  while (!table->Eof()) {
    values.push_back(table->FieldByName(field)->AsString());
    table->Next();
  }
  table->First();
  return values;
}

// Sets the filter (filtering on) and checks the values of `field` that pass.
inline void ExpectFilterRows(TDataSet* table, const std::string& filter, const std::vector<std::string>& expected,
                             const std::string& field = "ds_code_Snipplet") {
  table->SetFilter(filter);
  table->SetFiltered(true);
  EXPECT_EQ(Column(table, field), expected) << "filter: " << filter;
  EXPECT_EQ(table->RecordCount(), static_cast<int>(expected.size())) << "filter: " << filter;
}

inline std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "(no error)";
}

}  // namespace zdb_test
