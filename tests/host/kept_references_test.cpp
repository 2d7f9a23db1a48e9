// References no class declares follow their renamed component (on a component, a
// sub-object, a collection item, inside a collection nothing declares, from another open
// form, in text and binary forms), a value that may be an enumeration value refuses the
// rename, a rename adds no line the form did not have, and a descendant form writes only
// what differs from its ancestor after the ancestor's rename.
#include "host_fixture.h"

#include "host/ide/designed_form.h"
#include "host/ide/kept_references.h"
#include "vcl/dfm_binary.h"
#include "vcl/dfm_reader.h"

using namespace zorv;
using namespace zorv_test;

namespace {

struct KeptReferences : IdeFixture {
  // A unit with its form; the class is the form's root class.
  void Unit(const std::string& name, const std::string& cls, const std::string& parent, const std::string& dfm) {
    Spit(Project.File(name + ".pas"), "unit " + name + ";\r\ninterface\r\ntype\r\n  " + cls + " = class(" + parent +
                                          ")\r\n  end;\r\nimplementation\r\nend.\r\n");
    Spit(Project.File(name + ".dfm"), dfm);
  }
  bool Rename(TModule& m, const std::string& name, const std::string& to) {
    IPtr<IOTAComponent> c = m.Form()->FindComponent(name);
    EXPECT_TRUE(c) << name;
    return c && c->SetPropByName("Name", Variant(to));
  }
};

// Nothing declares TJvThing's properties; TDBGrid declares Columns, not DropDownSource.
const char* kForm =
    "object Form1: TForm1\r\n"
    "  object Button1: TButton\r\n"
    "    Left = 8\r\n"
    "  end\r\n"
    "  object Thing1: TJvThing\r\n"
    "    PopupMenu = PopupMenu1\r\n"
    "    AnchorSideLeft.Control = Button1\r\n"
    "    AnchorSideLeft.Side = asrBottom\r\n"
    "    Links = <\r\n"
    "      item\r\n"
    "        Control = Button1\r\n"
    "        Caption = 'Button1'\r\n"
    "      end\r\n"
    "      item\r\n"
    "        Control = Thing1\r\n"
    "      end>\r\n"
    "    Source = DM.cdsClientes\r\n"
    "    Title = Button1Click\r\n"
    "  end\r\n"
    "  object DBGrid1: TDBGrid\r\n"
    "    Columns = <\r\n"
    "      item\r\n"
    "        FieldName = 'ID'\r\n"
    "        DropDownSource = PopupMenu1\r\n"
    "      end>\r\n"
    "  end\r\n"
    "  object PopupMenu1: TPopupMenu\r\n"
    "  end\r\n"
    "end\r\n";

}  // namespace

TEST_F(KeptReferences, EveryReferenceFollowsInTextAndBinaryFormsAndFromOtherForms) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    Unit("UForm1", "TForm1", "TForm", kForm);
    if (binary) Spit(Project.File("UForm1.dfm"), WriteBinaryDfm(LoadDfmSyntax(kForm, "UForm1.dfm")));
    Spit(Project.File("UDM.dfm"), Project.Original("UDM.dfm"));
    TModule& dm = Open("UDM.pas");
    TModule& m = Open("UForm1.pas");
    ASSERT_TRUE(Rename(m, "Button1", "btn_Ok"));
    ASSERT_TRUE(Rename(m, "PopupMenu1", "pm_Menu"));
    ASSERT_TRUE(Rename(m, "Thing1", "jv_Thing"));
    ASSERT_TRUE(Rename(dm, "cdsClientes", "cds_Clientes"));
    ASSERT_TRUE(Ide().SaveAll()) << (Messages.empty() ? "" : Messages.back());
    std::string expected = kForm;
    for (auto [from, to] : {std::pair{"Button1: TButton", "btn_Ok: TButton"},
                            {"PopupMenu = PopupMenu1", "PopupMenu = pm_Menu"},
                            {"Left.Control = Button1", "Left.Control = btn_Ok"},
                            {"Control = Button1", "Control = btn_Ok"},
                            {"Thing1: TJvThing", "jv_Thing: TJvThing"},
                            {"Control = Thing1", "Control = jv_Thing"},
                            {"DM.cdsClientes", "DM.cds_Clientes"},
                            {"DropDownSource = PopupMenu1", "DropDownSource = pm_Menu"},
                            {"PopupMenu1: TPopupMenu", "pm_Menu: TPopupMenu"}})
      expected = Replaced(expected, from, to);
    // A string and a handler's name are no references; nor is anything else rewritten.
    EXPECT_EQ(binary ? WriteBinaryDfm(LoadDfmSyntax(expected, "UForm1.dfm")) : expected, Project.Read("UForm1.dfm"));
    Ide().CloseAll();
  }
}

TEST_F(KeptReferences, AValueThatMayBeAnEnumerationValueRefusesTheRename) {
  struct Case {
    const char* Name;
    const char* Line;  // on a component of a class nothing describes
  };
  // alClient is an enumeration's identifier; every class declaring Kind declares no reference.
  for (const Case& c : {Case{"alClient", "Where = alClient"}, Case{"Panel1", "Kind = Panel1"}}) {
    SCOPED_TRACE(c.Name);
    const std::string dfm = std::string("object Form1: TForm1\r\n  object ") + c.Name +
                            ": TPanel\r\n  end\r\n  object Thing1: TJvThing\r\n    " + c.Line + "\r\n  end\r\nend\r\n";
    Unit("UForm1", "TForm1", "TForm", dfm);
    TModule& m = Open("UForm1.pas");
    Messages.clear();
    EXPECT_FALSE(Rename(m, c.Name, "pnl_Panel"));
    ASSERT_FALSE(Messages.empty());
    EXPECT_NE(Messages.back().find(std::string("Thing1.") + c.Line + " may be an enumeration value"), std::string::npos)
        << Messages.back();
    // The dry run's question gets the same answer, and nothing changed.
    TComponent* panel = m.Form()->GetComponent(c.Name);
    EXPECT_FALSE(m.Form()->RenameRefusal(panel, "pnl_Panel").empty());
    EXPECT_FALSE(m.Form()->GetModified());
    Ide().CloseAll();
  }
}

TEST_F(KeptReferences, AChildNamedLikeItsFormIsRefusedBeforeAnythingChanges) {
  Unit("UMain1", "TMain1", "TForm", "object Main1: TMain1\r\n  object Main1: TPanel\r\n  end\r\nend\r\n");
  TModule& m = Open("UMain1.pas");
  TComponent* child = m.Form()->GetRoot()->FindComponent("Main1");
  ASSERT_NE(child, nullptr);
  EXPECT_NE(m.Form()->RenameRefusal(child, "pnl_Main1").find("the form itself is named Main1"), std::string::npos);
  EXPECT_FALSE(m.Form()->Rename(child, "pnl_Main1"));
  EXPECT_EQ(child->Name(), "Main1");
  EXPECT_FALSE(m.Form()->GetModified());
}

TEST_F(KeptReferences, RenamedSheetsGiveThePageControlNoActivePageLine) {
  const std::string dfm =
      "object Form1: TForm1\r\n  object PageControl1: TPageControl\r\n    object TabSheet1: TTabSheet\r\n"
      "    end\r\n    object TabSheet2: TTabSheet\r\n    end\r\n  end\r\nend\r\n";
  Unit("UForm1", "TForm1", "TForm", dfm);
  TModule& m = Open("UForm1.pas");
  ASSERT_TRUE(Rename(m, "TabSheet1", "ts_Um"));
  ASSERT_TRUE(Rename(m, "TabSheet2", "ts_Dois"));
  ASSERT_TRUE(m.Save(false, true));
  EXPECT_EQ(Project.Read("UForm1.dfm"), Replaced(Replaced(dfm, "TabSheet1:", "ts_Um:"), "TabSheet2:", "ts_Dois:"));
  // Chosen by the user, the active page is written.
  ASSERT_TRUE(m.Form()->FindComponent("PageControl1")->SetPropByName("ActivePage", Variant("ts_Dois")));
  ASSERT_TRUE(m.Save(false, true));
  EXPECT_NE(Project.Read("UForm1.dfm").find("ActivePage = ts_Dois"), std::string::npos);
}

TEST_F(KeptReferences, ADescendantWritesOnlyWhatDiffersFromItsAncestorAfterTheRename) {
  Unit("UBaseF", "TBaseF", "TForm",
       "object BaseF: TBaseF\r\n  object Panel1: TPanel\r\n    Caption = 'Panel1'\r\n    PopupMenu = PopupMenu1\r\n"
       "  end\r\n  object Grid1: TJvGrid\r\n    Menu = PopupMenu1\r\n  end\r\n  object PopupMenu1: TPopupMenu\r\n"
       "  end\r\nend\r\n");
  Spit(Project.File("UDescF.pas"),
       "unit UDescF;\r\ninterface\r\nuses UBaseF;\r\ntype\r\n  TDescF = class(TBaseF)\r\n  "
       "end;\r\nimplementation\r\nend.\r\n");
  // Grid1's line is the ancestor's own value, written again; Panel1 is not mentioned.
  const std::string desc =
      "inherited DescF: TDescF\r\n  Caption = 'Desc'\r\n  inherited Grid1: TJvGrid\r\n    Menu = PopupMenu1\r\n"
      "  end\r\nend\r\n";
  Spit(Project.File("UDescF.dfm"), desc);
  TModule& base = Open("UBaseF.pas");
  Open("UDescF.pas");
  ASSERT_TRUE(Rename(base, "Panel1", "pnl_Panel1"));
  ASSERT_TRUE(Rename(base, "PopupMenu1", "pm_Menu"));
  ASSERT_TRUE(Ide().SaveAll()) << (Messages.empty() ? "" : Messages.back());
  EXPECT_NE(Project.Read("UBaseF.dfm").find("Caption = 'pnl_Panel1'"), std::string::npos) << Project.Read("UBaseF.dfm");
  EXPECT_EQ(Project.Read("UDescF.dfm"), Replaced(desc, "Menu = PopupMenu1", "Menu = pm_Menu"));
}
