// A package directory of a test's own holding the shipped string table and a settings
// table, the expert object, and the marker file that enables the harvest (through the
// drive mapping of C:).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "db/client_dataset.h"
#include "headless/headless.h"
#include "package/ide/U_ZORV_Reg.h"
#include "package/shared/U_ZORV_Func.h"
#include "package/shared/U_ZORV_Resource.h"
#include "tests/support/dataset_helpers.h"

namespace zorv_test {

inline std::string ReadSourceFile(const std::string& path) {
  std::ifstream in(std::string(ZORV_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline const char* const kStringFields =
    "<FIELD attrname=\"NM_FORM\" fieldtype=\"string\" WIDTH=\"60\"/>"
    "<FIELD attrname=\"NM_COMPONENTE\" fieldtype=\"string\" WIDTH=\"60\"/>"
    "<FIELD attrname=\"TX_REFERENTE\" fieldtype=\"string\" WIDTH=\"400\"/>";

inline std::string StringRow(const std::string& form, const std::string& key, const std::string& text) {
  return "<ROW NM_FORM=\"" + form + "\" NM_COMPONENTE=\"" + key + "\" TX_REFERENTE=\"" + text + "\"/>";
}

class StringTableTest : public zdb_test::TableFileTest {
protected:
  void SetUp() override {
    TableFileTest::SetUp();
    WriteFile("ZORVIDEx_msg.xml", ReadSourceFile("package/data/ZORVIDEx_msg.xml"));
    WriteFile("ZORVIDEx_Config.xml", ReadSourceFile("package/data/ZORVIDEx_Config.xml"));
    v_Diretorio_Package = fDir;
    v_Inst_ZORVIDEx = New<TZORVIDEx_New_Menu_Item>();
    setenv("ZORV_DRIVE_C", fDir.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("ZORV_DRIVE_C");
    FN_Destroi_Objeto(F_ZORV_Resource);
    FreeAndNil(v_Inst_ZORVIDEx);
    v_Resource_Strings.Clear();
    v_Diretorio_Package.clear();
    TableFileTest::TearDown();
  }
  void WriteStrings(const std::string& rows) { WriteFile("ZORVIDEx_msg.xml", zdb_test::MakePacket(kStringFields, rows)); }
  void PutMarker() { WriteFile("zorv.txt", ""); }
  // The string table as the menu build leaves it in memory.
  void LoadStrings() {
    Application->CreateForm(F_ZORV_Resource);
    FN_Destroi_Objeto(F_ZORV_Resource);
  }
  // The rows of the string table file, "form|key|text", in file order.
  std::vector<std::string> FileRows() const {
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* table = new TClientDataSet(owner.get());
    table->SetFileName(Path("ZORVIDEx_msg.xml"));
    table->Open();
    std::vector<std::string> rows;
    for (; !table->Eof(); table->Next())
      rows.push_back(table->FieldByName("NM_FORM")->AsString() + "|" + table->FieldByName("NM_COMPONENTE")->AsString() +
                     "|" + table->FieldByName("TX_REFERENTE")->AsString());
    return rows;
  }
  // The rows of one form.
  std::vector<std::string> FileRowsOf(const std::string& form) const {
    std::vector<std::string> rows;
    for (const std::string& row : FileRows())
      if (row.rfind(form + "|", 0) == 0) rows.push_back(row);
    return rows;
  }

  THeadlessWidgetSet fWidgets;
};

}  // namespace zorv_test
