// The snippet dialogs over a package directory of their own: a groups table and a
// snippets table written from a few inline rows, the dialogs run modally under the
// headless widgetset with what the user does in each.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/client_dataset.h"
#include "headless/headless.h"
#include "headless_db/ws_db.h"
#include "package/shared/U_ZORV_Func.h"
#include "package/snippets/U_ZORV_CodeSnippets.h"
#include "package/snippets/U_ZORV_Find_CS.h"
#include "tests/support/dataset_helpers.h"

namespace snippets_test {

using zdb_test::SnippetRow;

inline const char* kGroupFields =
    "<FIELD attrname=\"id_tipo_cs\" fieldtype=\"i4\"/>"
    "<FIELD attrname=\"ds_tipo_cs\" fieldtype=\"string\" WIDTH=\"40\"/>";

inline std::string GroupRow(int id, const std::string& description) {
  return "<ROW id_tipo_cs=\"" + std::to_string(id) + "\" ds_tipo_cs=\"" + description + "\"/>";
}

// Every record a table shows, as "group description".
inline std::vector<std::string> Shown(TDataSet* table) {
  std::vector<std::string> rows;
  if (!table->Active()) return rows;
  TBookmark mark = table->GetBookmark();
  table->DisableControls();
  for (table->First(); !table->Eof(); table->Next())
    rows.push_back(table->FieldByName("id_tipo_cs")->AsString() + " " +
                   table->FieldByName("ds_code_Snipplet")->AsString());
  if (mark != kNoBookmark) table->GotoBookmark(mark);
  table->EnableControls();
  return rows;
}

// The current record of a snippets table, as "group description".
inline std::string Current(TDataSet* table) {
  return table->FieldByName("id_tipo_cs")->AsString() + " " + table->FieldByName("ds_code_Snipplet")->AsString();
}

class SnippetDialogs : public zdb_test::TableFileTest {
protected:
  void SetUp() override {
    TableFileTest::SetUp();
    v_Diretorio_Package = fDir;
  }
  void TearDown() override {
    FN_Destroi_Objeto(F_ZORV_Find_CS);
    FN_Destroi_Objeto(F_ZORV_CodeSnippets);
    v_Diretorio_Package.clear();
    TableFileTest::TearDown();
  }

  void WriteGroups(const std::string& rows) { WriteFile("ZORVIDEx_TCs.xml", zdb_test::MakePacket(kGroupFields, rows)); }
  void WriteSnippets(const std::string& rows) {
    WriteFile("ZORVIDEx_CodeSnippets.xml", zdb_test::MakePacket(zdb_test::kSnippetFields, rows));
  }
  // Groups 1 "Strings" and 2 "Forms", in this order.
  void WriteTwoGroups() { WriteGroups(GroupRow(1, "Strings") + GroupRow(2, "Forms")); }

  // The library, as its command runs it: created, shown modally with what the user does,
  // freed.
  void RunLibrary(const std::function<void(TF_ZORV_CodeSnippets&)>& user) {
    fWidgets.OnModal("F_ZORV_CodeSnippets", [&](TCustomForm& form) {
      user(static_cast<TF_ZORV_CodeSnippets&>(form));
      if (form.ModalResult() == 0) gesture::PressEsc(&form);
    });
    Application->CreateForm(F_ZORV_CodeSnippets);
    F_ZORV_CodeSnippets->ShowModal();
    FN_Destroi_Objeto(F_ZORV_CodeSnippets);
  }
  // What the user does in the search, when the library's "Localizar" opens it.
  void OnSearch(const std::function<void(TF_ZORV_Find_CS&)>& user) {
    fWidgets.OnModal("F_ZORV_Find_CS", [user](TCustomForm& form) {
      user(static_cast<TF_ZORV_Find_CS&>(form));
      if (form.ModalResult() == 0) gesture::PressEsc(&form);
    });
  }

  THeadlessWidgetSet fWidgets;
};

}  // namespace snippets_test
