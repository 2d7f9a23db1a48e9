// The designer over the example project: renames with every effect and every refusal,
// property changes, selection, and saves that change only what changed.
#include "host_fixture.h"

#include <sys/resource.h>

#include <csignal>

#include "host/ide/designed_form.h"
#include "vcl/collection.h"
#include "vcl/dfm_binary.h"
#include "rtl/typinfo.h"

using namespace zorv;
using namespace zorv_test;

namespace {

// Fixture for the tests below: the example project is opened first. The usual pattern is to edit
// through the designer or the live components, save, and compare the bytes on disk (Project.Read)
// with an expectation made by replacing text in Project.Original. Comparing whole files this way
// also catches changes nobody asked for.
struct DesignerTest : IdeFixture {
  void SetUp() override { Open("Project1.dpr"); }
  // Looks the component up by its current name at the time of the call. After a successful rename
  // the old name no longer finds it, so later calls have to pass the new one. A name that is not
  // found gives an empty pointer.
  IPtr<IOTAComponent> Component(const std::string& form, const std::string& name) {
    return FormOf(form).FindComponent(name);
  }
  bool SaveAll() { return Ide().SaveAll(); }
  // The project, its units and their form files. Tests that expect no effect at all compare the
  // whole list.
  const char* kFiles[11] = {"Project1.dpr", "UMain.pas", "UMain.dfm", "UDM.pas", "UDM.dfm", "UBase.pas",
                            "UBase.dfm", "UCadastro.pas", "UCadastro.dfm", "UFrameBusca.pas", "UFrameBusca.dfm"};
};

// The same renames one at a time and within a batch of renames (zorv rename), where which
// forms a rename reaches is found once: the batch must reach every form the walk does.
struct DesignerRenameTest : DesignerTest, ::testing::WithParamInterface<bool> {
  // The project has to be open before the batch is made, since the batch works on the running IDE.
  // With the parameter false Batch stays null and the same test renames without one.
  void SetUp() override {
    DesignerTest::SetUp();
    if (GetParam()) Batch = std::make_unique<TIde::TRenameBatch>(Ide());
  }
  // Ends the batch here, before the destructors of the fixture run, so it never outlives the IDE
  // it was given.
  void TearDown() override { Batch.reset(); }
  std::unique_ptr<TIde::TRenameBatch> Batch;
};

// Runs each DesignerRenameTest twice, and the suffix Alone or InABatch in the test's name tells
// which run failed.
INSTANTIATE_TEST_SUITE_P(AloneAndInABatch, DesignerRenameTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "InABatch" : "Alone"; });

}  // namespace

TEST_F(DesignerTest, SavingUnchangedModulesLeavesEveryFileUntouched) {
  // Equal contents would not show that a file was left alone, because rewriting the same bytes
  // passes that check too. The write times taken here catch it.
  std::map<std::string, fs::file_time_type> times;
  for (const char* f : kFiles) times[f] = fs::last_write_time(Project.File(f));
  for (TModule* m : Ide().Modules()) {
    // A module with a form is marked through the form, and one without a form through its source.
    // The mark matters: without it Save could succeed simply because nothing was flagged, and the
    // comparison of contents would go untested.
    m->Form() ? m->Form()->MarkModified() : m->Source()->MarkModified();
    EXPECT_TRUE(m->Save(false, true)) << m->GetFileName();
  }
  for (const char* f : kFiles) {
    EXPECT_EQ(Project.Read(f), Project.Original(f)) << f;
    EXPECT_EQ(fs::last_write_time(Project.File(f)), times[f]) << f;  // not even rewritten
  }
}

TEST_F(DesignerTest, RenameChangesTheFormFileReferencesHandlersAndField) {
  IPtr<IOTAComponent> edit1 = Component("UMain.dfm", "Edit1");
  ASSERT_TRUE(edit1);
  // One rename is expected to touch two files, so both modified flags are checked before saving:
  // the form file for the object, its references and its event line, the unit for the field and
  // the method.
  EXPECT_TRUE(edit1->SetPropByName("Name", Variant("edtCodigo")));
  EXPECT_TRUE(FormOf("UMain.dfm").GetModified());
  EXPECT_TRUE(Ide().Find(Project.File("UMain.pas").string())->Modified());
  ASSERT_TRUE(SaveAll());

  // Three places change in the form file: the label's FocusControl, the object's own header and
  // the event line. The handler follows because its name is the component's name plus the event:
  // Edit1 with Change becomes edtCodigo with Change.
  std::string dfm = Project.Original("UMain.dfm");
  dfm = Replaced(dfm, "FocusControl = Edit1", "FocusControl = edtCodigo");
  dfm = Replaced(dfm, "object Edit1: TEdit", "object edtCodigo: TEdit");
  dfm = Replaced(dfm, "OnChange = Edit1Change", "OnChange = edtCodigoChange");
  EXPECT_EQ(Project.Read("UMain.dfm"), dfm);

  // In the unit the field, the method's declaration in the class and the method's heading in the
  // implementation change together. If one were missed, the form file and the unit would disagree
  // on a name.
  std::string pas = Project.Original("UMain.pas");
  pas = Replaced(pas, "    Edit1: TEdit;", "    edtCodigo: TEdit;");
  pas = Replaced(pas, "procedure Edit1Change(Sender", "procedure edtCodigoChange(Sender");
  pas = Replaced(pas, "procedure TFrmMain.Edit1Change(", "procedure TFrmMain.edtCodigoChange(");
  EXPECT_EQ(Project.Read("UMain.pas"), pas);  // hand-written code naming Edit1 is left alone
  EXPECT_NE(pas.find("Edit2.Text := FormataCPF(Edit1.Text);"), std::string::npos);
  // These files do not take part in the rename, so saving everything must give them back byte for
  // byte.
  for (const char* f : {"UDM.dfm", "UDM.pas", "UCadastro.dfm", "Project1.dpr"})
    EXPECT_EQ(Project.Read(f), Project.Original(f)) << f;
}

TEST_P(DesignerRenameTest, RenameOnADataModuleUpdatesOpenFormsThatReferToIt) {
  // References from other forms carry the data module's name, as in DM.dsClientes, so the rename
  // has to be followed in UMain.dfm and UCadastro.dfm as well as in the module's own two files.
  ASSERT_TRUE(Component("UDM.dfm", "dsClientes")->SetPropByName("Name", Variant("dsCli")));
  ASSERT_TRUE(SaveAll());
  std::string main = Project.Original("UMain.dfm");
  size_t count = 0;
  // The search resumes at the place just replaced. That ends, because "DM.dsCli" does not contain
  // "DM.dsClientes". The 13 is the length of the old reference, and the count is checked
  // afterwards so that an example file without references cannot pass unnoticed.
  for (size_t at = main.find("DM.dsClientes"); at != std::string::npos; at = main.find("DM.dsClientes", at)) {
    main.replace(at, 13, "DM.dsCli");
    ++count;
  }
  EXPECT_EQ(count, 6u);
  EXPECT_EQ(Project.Read("UMain.dfm"), main);
  EXPECT_EQ(Project.Read("UCadastro.dfm"),
            Replaced(Replaced(Project.Original("UCadastro.dfm"), "DM.dsClientes", "DM.dsCli"), "DM.dsClientes",
                     "DM.dsCli"));
  std::string dm = Project.Original("UDM.dfm");
  dm = Replaced(dm, "object dsClientes: TDataSource", "object dsCli: TDataSource");
  EXPECT_EQ(Project.Read("UDM.dfm"), dm);
  EXPECT_EQ(Project.Read("UDM.pas"), Replaced(Project.Original("UDM.pas"), "dsClientes: TDataSource", "dsCli: TDataSource"));
  // Strings such as DataField are not references.
  EXPECT_NE(Project.Read("UMain.dfm").find("DataField = 'CIDADE'"), std::string::npos);
}

TEST_F(DesignerTest, RenameFollowsADefaultHandlerSharedByOtherComponents) {
  TComponent* root = FormOf("UMain.dfm").GetRoot();
  // Edit2 shares Edit1's handler: renaming Edit1 renames it for both.
  SetMethodProp(root->FindComponent("Edit2"), "OnChange", TMethodRef{nullptr, "Edit1Change", {}});
  // The handler is named after Edit1, so it is renamed with it, and Edit2's event has to move to
  // edtAChange too. Otherwise Edit2 would name a method that the unit no longer has.
  ASSERT_TRUE(Component("UMain.dfm", "Edit1")->SetPropByName("Name", Variant("edtA")));
  EXPECT_EQ(GetMethodProp(root->FindComponent("Edit2"), "OnChange").Name, "edtAChange");
  // Renaming Edit2 leaves the handler, which is not named after it.
  ASSERT_TRUE(Component("UMain.dfm", "Edit2")->SetPropByName("Name", Variant("edtB")));
  EXPECT_EQ(GetMethodProp(root->FindComponent("edtB"), "OnChange").Name, "edtAChange");
  // The default handler depends on the kind of component: for the edits it was OnChange, for this
  // button it is OnClick, so btnSairClick becomes btnFecharClick.
  ASSERT_TRUE(Component("UMain.dfm", "btnSair")->SetPropByName("Name", Variant("btnFechar")));
  EXPECT_EQ(GetMethodProp(root->FindComponent("btnFechar"), "OnClick").Name, "btnFecharClick");
  // The form's own handler (FormCreate) is not a component's default handler.
  EXPECT_EQ(GetMethodProp(root, "OnCreate").Name, "FormCreate");
  ASSERT_TRUE(SaveAll());
  std::string pas = Project.Read("UMain.pas");
  EXPECT_NE(pas.find("procedure TFrmMain.btnFecharClick(Sender: TObject);"), std::string::npos);
  EXPECT_NE(pas.find("procedure TFrmMain.edtAChange(Sender: TObject);"), std::string::npos);
  EXPECT_NE(pas.find("    btnFechar: TBitBtn;"), std::string::npos);
  EXPECT_NE(pas.find("    edtB: TEdit;"), std::string::npos);
  std::string dfm = Project.Read("UMain.dfm");
  EXPECT_NE(dfm.find("OnClick = btnFecharClick"), std::string::npos);
  // The whole object is compared, not just its header: Edit2 has its new name, and the event set
  // on the live component earlier is written as a line after the existing ones, with the name the
  // handler got from Edit1's rename.
  EXPECT_NE(dfm.find("object edtB: TEdit\r\n    Left = 16\r\n    Top = 112\r\n    Width = 121\r\n    Height = 21\r\n"
                     "    TabOrder = 2\r\n    OnChange = edtAChange\r\n  end"),
            std::string::npos)
      << dfm;
  EXPECT_NE(dfm.find("FocusControl = edtB"), std::string::npos);
}

TEST_F(DesignerTest, RefusedNamesChangeNothingAndKeepTheReason) {
  // The reason is a part of the expected message. Names are compared without regard to case:
  // "edit2" meets Edit2, "FRMMAIN" meets the form itself and "framebusca1" meets the frame. The
  // last two rows fail for another reason: the components come from the ancestor form, and the
  // name can be changed only there.
  struct Case {
    const char* form;
    const char* component;
    const char* newName;
    const char* reason;
  } cases[] = {
      {"UMain.dfm", "Edit1", "1Edit", "not a valid component name"},
      {"UMain.dfm", "Edit1", "edt Codigo", "not a valid component name"},
      {"UMain.dfm", "Edit1", "", "not a valid component name"},
      {"UMain.dfm", "Edit1", "edit2", "already exists"},
      {"UMain.dfm", "Edit1", "FRMMAIN", "already exists"},
      {"UMain.dfm", "Edit1", "framebusca1", "already exists"},
      {"UCadastro.dfm", "btnOk", "btnConfirmar", "ancestor"},
      {"UCadastro.dfm", "lblTitulo", "lblCabecalho", "ancestor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.component) + " -> " + c.newName);
    // The count before the call shows that a refusal adds exactly one message. The ASSERT on it
    // also guards the Messages.back() that follows, which must not run on an empty list.
    size_t before = Messages.size();
    EXPECT_FALSE(Component(c.form, c.component)->SetPropByName("Name", Variant(c.newName)));
    ASSERT_EQ(Messages.size(), before + 1);
    EXPECT_NE(Messages.back().find(c.reason), std::string::npos) << Messages.back();
    EXPECT_TRUE(Component(c.form, c.component));
  }
  // lblBusca belongs to the frame, not to the form, so it is looked up in the frame and then
  // wrapped in a handle by the form editor. The refusal is the same as for an inherited component,
  // as its name comes from the frame's own file.
  TComponent* frame = FormOf("UMain.dfm").GetRoot()->FindComponent("FrameBusca1");
  IPtr<IOTAComponent> inner = FormOf("UMain.dfm").Handle(frame->FindComponent("lblBusca"));
  EXPECT_FALSE(inner->SetPropByName("Name", Variant("lblProcura")));
  EXPECT_NE(Messages.back().find("ancestor"), std::string::npos);
  // Two separate checks: no module was flagged by a refused rename, and after a save no file
  // differs. A change made in part before the refusal would show up in one or the other.
  for (TModule* m : Ide().Modules()) EXPECT_FALSE(m->Modified()) << m->GetFileName();
  ASSERT_TRUE(SaveAll());
  for (const char* f : kFiles) EXPECT_EQ(Project.Read(f), Project.Original(f)) << f;
}

TEST_F(DesignerTest, ANameUsedInsideAFrameIsFreeOnTheForm) {
  // The frame's components are the frame's own: the form may use their names.
  EXPECT_TRUE(Component("UMain.dfm", "Edit2")->SetPropByName("Name", Variant("edtBusca")));
  // FrameBusca1 has an edtBusca of its own. The owner tells the two apart: the component found on
  // the form must be the renamed Edit2, owned by the form's root.
  EXPECT_EQ(FormOf("UMain.dfm").GetComponent("edtBusca")->Owner(), FormOf("UMain.dfm").GetRoot());
}

TEST_F(DesignerTest, RenameChangingOnlyLetterCaseIsAllowed) {
  // Because names are compared without case, EDIT1 matches the component's own present name. The
  // check for taken names must therefore pass over the component being renamed, and the new
  // spelling must still reach the file and its references.
  ASSERT_TRUE(Component("UMain.dfm", "Edit1")->SetPropByName("Name", Variant("EDIT1")));
  ASSERT_TRUE(SaveAll());
  std::string dfm = Project.Read("UMain.dfm");
  EXPECT_NE(dfm.find("object EDIT1: TEdit"), std::string::npos);
  EXPECT_NE(dfm.find("FocusControl = EDIT1"), std::string::npos);
}

TEST_F(DesignerTest, SettingADefaultRemovesTheLineAndOtherValuesReplaceOrAddIt) {
  TComponent* dm = FormOf("UDM.dfm").GetRoot();
  // Through the live components, as the dataset sweep does, and through the designer.
  SetPropValue(dm->FindComponent("cdsClientes"), "Active", Variant(false));
  // False is the default of Active, so writing it means leaving the line out. Tag = 5 differs from
  // its default and had no line, so one is added, while DatabaseName has a line that is replaced
  // where it stands.
  SetPropValue(dm->FindComponent("ADOQuery1"), "Active", Variant(false));
  EXPECT_TRUE(Component("UDM.dfm", "Database1")->SetPropByName("Connected", Variant(false)));
  EXPECT_TRUE(Component("UDM.dfm", "cdsCidades")->SetPropByName("Tag", Variant(5)));
  EXPECT_TRUE(Component("UDM.dfm", "qryProdutos")->SetPropByName("DatabaseName", Variant("Estoque")));
  FormOf("UDM.dfm").MarkModified();
  // Only this one module is saved. The index relies on the order of the modules: the one at 2 has
  // to be the data module's, or UDM.dfm would be read back unchanged below.
  ASSERT_TRUE(IntfCast<IOTAModuleServices>(BorlandIDEServices)->GetModule(2)->Save(false, true));
  std::string dm1 = Project.Original("UDM.dfm");
  // "Active = True" occurs under several objects, so the text to replace includes the object's
  // header. The other replacements take in neighbouring lines for the same reason.
  dm1 = Replaced(dm1, "  object cdsClientes: TClientDataSet\r\n    Active = True\r\n",
                 "  object cdsClientes: TClientDataSet\r\n");
  dm1 = Replaced(dm1, "    Connected = True\r\n    DatabaseName = 'Vendas'", "    DatabaseName = 'Vendas'");
  // A property that had no line goes after the object's existing ones, here below Top.
  dm1 = Replaced(dm1, "    Params = <>\r\n    Left = 40\r\n    Top = 72\r\n",
                 "    Params = <>\r\n    Left = 40\r\n    Top = 72\r\n    Tag = 5\r\n");
  dm1 = Replaced(dm1, "  object ADOQuery1: TADOQuery\r\n    Active = True\r\n", "  object ADOQuery1: TADOQuery\r\n");
  dm1 = Replaced(dm1, "    Active = True\r\n    DatabaseName = 'Vendas'\r\n    SQL.Strings",
                 "    Active = True\r\n    DatabaseName = 'Estoque'\r\n    SQL.Strings");
  EXPECT_EQ(Project.Read("UDM.dfm"), dm1);
  // A property the component lacks and a reference to a name that cannot be found are both refused
  // with false.
  EXPECT_FALSE(Component("UDM.dfm", "Database1")->SetPropByName("NoSuchProperty", Variant(1)));
  EXPECT_FALSE(Component("UDM.dfm", "dsClientes")->SetPropByName("DataSet", Variant("NoSuchTable")));
}

TEST_F(DesignerTest, AnEventTakesOnlyAMethodNameOrNothing) {
  // Whatever a handler name holds is written into the form file as it is: text that is
  // not an identifier would break the file or add objects to it.
  for (const char* bad : {"Edit1 Click", "Click\r\nend\r\nobject Evil: TButton", "1Click", "Edit1.Click"}) {
    SCOPED_TRACE(bad);
    size_t before = Messages.size();
    EXPECT_FALSE(Component("UMain.dfm", "Edit1")->SetPropByName("OnChange", Variant(bad)));
    ASSERT_EQ(Messages.size(), before + 1);
    EXPECT_NE(Messages.back().find("not a valid method name"), std::string::npos) << Messages.back();
  }
  // The form was not flagged by the refused names, which shows that they were turned down before
  // the event was touched.
  EXPECT_FALSE(FormOf("UMain.dfm").GetModified());
  EXPECT_TRUE(Component("UMain.dfm", "Edit1")->SetPropByName("OnChange", Variant("DoChange")));
  // An empty name is the one exception to the identifier rule: it clears the event, and the
  // OnClick line disappears from the file.
  EXPECT_TRUE(Component("UMain.dfm", "Button1")->SetPropByName("OnClick", Variant("")));
  ASSERT_TRUE(SaveAll());
  std::string dfm = Replaced(Project.Original("UMain.dfm"), "OnChange = Edit1Change", "OnChange = DoChange");
  EXPECT_EQ(Project.Read("UMain.dfm"), Replaced(dfm, "    OnClick = Button1Click\r\n", ""));
}

TEST_F(DesignerTest, AChangeThatCannotBeWrittenIsReportedNotDropped) {
  TComponent* edit = FormOf("UMain.dfm").GetRoot()->FindComponent("Edit1");
  TMethodRef ref;
  ref.Name = "Edit1 Change";
  // SetMethodProp does not check the name, so the bad text does get into the live component.
  // Writing the form is the last point that can stop it: the save must return false, give the
  // offending name in a message and leave the file as it was.
  SetMethodProp(edit, "OnChange", ref);  // past the designer, as a package could
  EXPECT_TRUE(FormOf("UMain.dfm").GetModified());
  size_t before = Messages.size();
  EXPECT_FALSE(SaveAll());
  // The ASSERT keeps back() from running on a list that got no message. Unlike in the refusal
  // tests, more than one message is acceptable here.
  ASSERT_GT(Messages.size(), before);
  EXPECT_NE(Messages.back().find("Edit1 Change"), std::string::npos) << Messages.back();
  EXPECT_EQ(Project.Read("UMain.dfm"), Project.Original("UMain.dfm"));
}

TEST_F(DesignerTest, SelectMakesTheComponentTheOnlySelection) {
  TFormEditor& form = FormOf("UMain.dfm");
  EXPECT_EQ(form.GetSelCount(), 0);
  EXPECT_TRUE(Component("UMain.dfm", "Edit1")->Select(false));
  // The argument decides what happens to the present selection: true adds to it, false replaces
  // it. The count therefore goes from 1 to 2 with Edit2, and back to 1 with Label1.
  EXPECT_TRUE(Component("UMain.dfm", "Edit2")->Select(true));
  EXPECT_EQ(form.GetSelCount(), 2);
  EXPECT_TRUE(Component("UMain.dfm", "Label1")->Select(false));
  ASSERT_EQ(form.GetSelCount(), 1);
  EXPECT_EQ(form.GetSelection(0), form.GetRoot()->FindComponent("Label1"));
  IPtr<IOTAComponent> sel = form.GetSelComponent(0);
  EXPECT_EQ(IntfCast<INTAComponent>(sel)->GetComponent(), form.GetRoot()->FindComponent("Label1"));
}

TEST_F(DesignerTest, ComponentHandlesAnswerForTheirComponent) {
  TFormEditor& form = FormOf("UMain.dfm");
  IPtr<IOTAComponent> root = form.GetRootComponent();
  EXPECT_EQ(root->GetComponentType(), "TFrmMain");
  EXPECT_EQ(root->GetComponentCount(), 16);
  EXPECT_FALSE(root->GetParent());
  // Lookup ignores case, so BTNSAIR finds btnSair.
  IPtr<IOTAComponent> btnSair = form.FindComponent("BTNSAIR");
  ASSERT_TRUE(btnSair);
  EXPECT_TRUE(btnSair->IsTControl());
  // The parent is the control that holds the button, here the panel, though the form owns both.
  // The root answered the same question with an empty pointer above.
  EXPECT_EQ(IntfCast<INTAComponent>(btnSair->GetParent())->GetComponent()->Name(), "pnlTopo");
  Variant caption;
  EXPECT_TRUE(btnSair->GetPropValueByName("Caption", caption));
  EXPECT_EQ(caption.AsString(), "&Sair");
  EXPECT_FALSE(form.FindComponent("Nothing"));
  EXPECT_FALSE(form.FindComponent(""));
  EXPECT_FALSE(form.FindComponent("FrmMain"));  // the form is not one of its components
  // A handle outlives its component safely.
  IPtr<IOTAComponent> label = form.FindComponent("Label3");
  // The component is destroyed while a handle to it is still held. The handle must notice: it
  // gives null for its component, and renaming or selecting through it returns false.
  delete IntfCast<INTAComponent>(label)->GetComponent();
  EXPECT_EQ(IntfCast<INTAComponent>(label)->GetComponent(), nullptr);
  EXPECT_FALSE(label->SetPropByName("Name", Variant("lblX")));
  EXPECT_FALSE(label->Select(false));
}

TEST_F(DesignerTest, ADesignerHandsOutItsFormAndRefusesTakenNames) {
  // The form editor is held through its IOTAFormEditor interface and then asked for
  // INTAFormEditor, which is the one that hands out the designer.
  auto designer = IntfCast<INTAFormEditor>(IPtr<IOTAFormEditor>(&FormOf("UMain.dfm")))->GetFormDesigner();
  ASSERT_TRUE(designer);
  EXPECT_EQ(designer->GetRoot()->Name(), "FrmMain");
  EXPECT_FALSE(designer->IsComponentNameFree("edit1"));
  // Nobody has the name 9x, yet it is not free: the answer also covers names that are not valid
  // identifiers. The line above shows a name refused for being taken, again without regard to
  // case.
  EXPECT_FALSE(designer->IsComponentNameFree("9x"));
  EXPECT_TRUE(designer->IsComponentNameFree("edtNovo"));
  designer->SelectComponent(designer->GetComponent("Edit2"));
  EXPECT_EQ(designer->GetSelectionCount(), 1);
  // Telling the designer that something was modified has to reach the form editor, whose flag is
  // what the next line reads.
  designer->Modified();
  EXPECT_TRUE(FormOf("UMain.dfm").GetModified());
}

TEST_F(DesignerTest, ABinaryFormTakesChangesAndIsWrittenBackAsBinary) {
  // A form and a panel; the unit declares the panel's field.
  std::string binary = std::string("TPF0\x06TForm1\x05" "Form1\0\x06TPanel\x06Panel1\0\0\0", 35);
  const std::string pas =
      "unit UBin;\r\ninterface\r\nuses Forms, ExtCtrls;\r\ntype\r\n  TForm1 = class(TForm)\r\n"
      "    Panel1: TPanel;\r\n  end;\r\nimplementation\r\nend.\r\n";
  Spit(Project.File("UBin.pas"), pas);
  // The form's text holds zero bytes, so the string above is built with its length, 35. Without it
  // the string would end at the first zero. Both files have to be on disk before Open reads them.
  Spit(Project.File("UBin.dfm"), binary);
  TModule& m = Open("UBin.pas");
  ASSERT_NE(m.Form(), nullptr) << (Messages.empty() ? "" : Messages.back());
  EXPECT_TRUE(m.Save(false, true));  // nothing changed: nothing written
  EXPECT_EQ(Project.Read("UBin.dfm"), binary);
  IPtr<IOTAComponent> panel = m.Form()->FindComponent("Panel1");
  ASSERT_TRUE(panel);
  // A name binary cannot hold is refused before anything changes.
  EXPECT_FALSE(panel->SetPropByName("Name", Variant(std::string(256, 'p'))));
  EXPECT_NE(Messages.back().find("binary form"), std::string::npos) << Messages.back();
  // These two edits account for the size expected below. pnlTopo has 7 letters against the 6 of
  // Panel1, which adds one byte and raises the length in front of it from 6 to 7. The Tag property
  // adds six more: its length, three letters and two bytes for the value. So 35 + 1 + 6 = 42.
  ASSERT_TRUE(panel->SetPropByName("Name", Variant("pnlTopo")));
  ASSERT_TRUE(panel->SetPropByName("Tag", Variant(3)));
  EXPECT_TRUE(m.Modified());
  ASSERT_TRUE(m.Save(false, true)) << (Messages.empty() ? "" : Messages.back());
  EXPECT_NE(Project.Read("UBin.pas").find("pnlTopo: TPanel;"), std::string::npos);
  // Still binary: the panel's name and its new property, every other byte as it was.
  EXPECT_EQ(Project.Read("UBin.dfm"),
            std::string("TPF0\x06TForm1\x05" "Form1\0\x06TPanel\x07pnlTopo\x03Tag\x02\x03\0\0\0", 42));
  // A text the code page lacks is written as UTF-16.
  ASSERT_TRUE(panel->SetPropByName("Caption", Variant("\u4E2D")));
  ASSERT_TRUE(m.Save(false, true)) << (Messages.empty() ? "" : Messages.back());
  // The saved file is parsed again instead of being compared byte for byte: what counts is that
  // the character comes back as it was set.
  TDfmSyntax syntax = ParseBinaryDfm(Project.Read("UBin.dfm"));
  EXPECT_EQ(syntax.Root->Children[0]->FindProperty("Caption")->Value.Text, "\u4E2D");
}

TEST_F(DesignerTest, AUnitIsNotWrittenWhenItsFormCannotBe) {
  ASSERT_TRUE(Component("UMain.dfm", "Edit1")->SetPropByName("Name", Variant("edtCodigo")));
  // Room for the unit's new text, not for the form's.
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going over the file size limit raises SIGXFSZ, which by default ends the process. With the
  // signal ignored the write fails with an error instead, and that is the failure the save has to
  // handle.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // The limit lies between the two files: 200 bytes above the unit's old size leaves room for the
  // longer names, and the next line makes sure that the form file is larger than that. Only the
  // soft limit is lowered, so it can be raised again afterwards.
  small.rlim_cur = Project.Original("UMain.pas").size() + 200;
  ASSERT_LT(small.rlim_cur, Project.Original("UMain.dfm").size());
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  TModule* main = Ide().Find(Project.File("UMain.pas").string());
  // The result is kept and checked later, so that the limit and the signal handler are put back
  // before any check or further file is written.
  bool saved1 = main->Save(false, true);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(saved1);
  // Both files as they were: a unit renaming the field over a form still naming Edit1
  // would no longer open.
  EXPECT_EQ(Project.Read("UMain.dfm"), Project.Original("UMain.dfm"));
  EXPECT_EQ(Project.Read("UMain.pas"), Project.Original("UMain.pas"));
  // A failed save must leave the module flagged. If the flag were cleared, the rename would live
  // only in memory and the next save could pass it over.
  EXPECT_TRUE(main->Modified());
  ASSERT_TRUE(main->Save(false, true));  // the changes were kept: saved once there is room
  EXPECT_NE(Project.Read("UMain.dfm").find("object edtCodigo: TEdit"), std::string::npos);
  EXPECT_NE(Project.Read("UMain.pas").find("edtCodigo: TEdit;"), std::string::npos);
}

TEST_F(DesignerTest, AChangedAncestorComponentGetsAnInheritedObject) {
  // btnOk comes from the ancestor and the descendant's file does not mention it.
  EXPECT_FALSE(Component("UCadastro.dfm", "btnOk")->SetPropByName("Name", Variant("btnConfirmar")));
  // Unlike the name, a property of an inherited component may be changed here. The change is
  // stored in the descendant, as an inherited object with just the Caption line, inside pnlBotoes
  // because that is the parent of btnOk.
  EXPECT_TRUE(Component("UCadastro.dfm", "btnOk")->SetPropByName("Caption", Variant("Confirmar")));
  ASSERT_TRUE(SaveAll());
  EXPECT_EQ(Project.Read("UCadastro.dfm"),
            Replaced(Project.Original("UCadastro.dfm"), "  inherited pnlBotoes: TPanel\r\n    TabOrder = 2\r\n  end\r\n",
                     "  inherited pnlBotoes: TPanel\r\n    TabOrder = 2\r\n    inherited btnOk: TButton\r\n"
                     "      Caption = 'Confirmar'\r\n    end\r\n  end\r\n"));
  // The ancestor's file must not take the new caption, or it would show on the base form as well.
  EXPECT_EQ(Project.Read("UBase.dfm"), Project.Original("UBase.dfm"));
  // Saved again, the object is there already: nothing more changes.
  EXPECT_FALSE(FormOf("UCadastro.dfm").GetModified());
}

TEST_F(DesignerTest, InAnInheritedFormTheAncestorsValueIsWhatIsNotWritten) {
  Spit(Project.File("UBaseDM.pas"), "unit UBaseDM;\r\ninterface\r\ntype\r\n  TBaseDM = class(TDataModule)\r\n"
                                    "    Table1: TTable;\r\n  end;\r\nimplementation\r\nend.\r\n");
  // Both tables are active in the ancestor. The descendant's file below mentions Table1 only for
  // its TableName and Table2 not at all, which gives the two cases: an object that is already
  // there and one that has to be made.
  Spit(Project.File("UBaseDM.dfm"), "object BaseDM: TBaseDM\r\n  object Table1: TTable\r\n    Active = True\r\n"
                                    "    TableName = 'a.db'\r\n  end\r\n  object Table2: TTable\r\n    Active = True\r\n  end\r\nend\r\n");
  Spit(Project.File("UDescDM.pas"), "unit UDescDM;\r\ninterface\r\nuses UBaseDM;\r\ntype\r\n"
                                    "  TDescDM = class(TBaseDM)\r\n  end;\r\nimplementation\r\nend.\r\n");
  const std::string desc = "inherited DescDM: TDescDM\r\n  inherited Table1: TTable\r\n    TableName = 'b.db'\r\n  end\r\nend\r\n";
  Spit(Project.File("UDescDM.dfm"), desc);
  TModule& m = Open("UDescDM.pas");
  TComponent* root = m.Form()->GetRoot();
  // Only the descendant's unit was opened. Finding Table2 proves that the ancestor's form was read
  // too, as the descendant's file does not name it.
  ASSERT_NE(root->FindComponent("Table2"), nullptr);
  EXPECT_TRUE(GetPropValue(root->FindComponent("Table1"), "Active").AsBoolean());
  // False is the default of Active, and in a form without an ancestor it would not be written.
  // Here the value is measured against the ancestor's True, so the line is needed: without it the
  // table would be active again on the next load.
  SetPropValue(root->FindComponent("Table1"), "Active", Variant(false));
  SetPropValue(root->FindComponent("Table2"), "Active", Variant(false));
  ASSERT_TRUE(m.Save(false, true));
  EXPECT_EQ(Project.Read("UDescDM.dfm"),
            "inherited DescDM: TDescDM\r\n  inherited Table1: TTable\r\n    TableName = 'b.db'\r\n    Active = False\r\n"
            "  end\r\n  inherited Table2: TTable\r\n    Active = False\r\n  end\r\nend\r\n");
  // Back to the ancestor's value: the line goes again.
  SetPropValue(root->FindComponent("Table1"), "Active", Variant(true));
  // Table1 is back at the ancestor's value and loses the Active line, but its object stays for the
  // sake of TableName. Table2 was not set back and keeps its object.
  ASSERT_TRUE(m.Save(false, true));
  EXPECT_EQ(Project.Read("UDescDM.dfm"),
            "inherited DescDM: TDescDM\r\n  inherited Table1: TTable\r\n    TableName = 'b.db'\r\n"
            "  end\r\n  inherited Table2: TTable\r\n    Active = False\r\n  end\r\nend\r\n");
  EXPECT_EQ(Project.Read("UBaseDM.dfm").find("Active = False"), std::string::npos);
}

TEST_F(DesignerTest, TextBeyondAsciiIsWrittenInTheFilesOwnEncoding) {
  // UMain.dfm carries raw Windows-1252 bytes.
  ASSERT_TRUE(Component("UMain.dfm", "Label3")->SetPropByName("Caption", Variant("Observações")));
  ASSERT_TRUE(Component("UMain.dfm", "Label3")->SetPropByName("Name", Variant("lblObs")));
  ASSERT_TRUE(SaveAll());
  std::string dfm = Project.Original("UMain.dfm");
  dfm = Replaced(dfm, "  object Label3: TLabel", "  object lblObs: TLabel");
  // The accented letters are single bytes in this file, so the expected text is spelled in bytes.
  // The literal is split after \xF5 because the e that follows is a hexadecimal digit and would be
  // read as part of the escape.
  dfm = Replaced(dfm, "Caption = 'Observa\xE7\xE3o'", "Caption = 'Observa\xE7\xF5" "es'");
  // A label sizes itself to its caption, as in the IDE.
  long width = GetOrdProp(FormOf("UMain.dfm").GetRoot()->FindComponent("lblObs"), "Width");
  dfm = Replaced(dfm, "    Left = 16\r\n    Top = 136\r\n    Width = 55\r\n",
                 "    Left = 16\r\n    Top = 136\r\n    Width = " + std::to_string(width) + "\r\n");
  EXPECT_EQ(Project.Read("UMain.dfm"), dfm);
  // A second round after the save starts from the saved file.
  ASSERT_TRUE(Component("UMain.dfm", "lblObs")->SetPropByName("Name", Variant("lblObservacao")));
  ASSERT_TRUE(SaveAll());
  // The variable dfm holds the result of the first save. The second may differ from it by the name
  // alone, so the caption must pass through another round of reading and writing without being
  // encoded again.
  EXPECT_EQ(Project.Read("UMain.dfm"), Replaced(dfm, "object lblObs: TLabel", "object lblObservacao: TLabel"));
  EXPECT_NE(Project.Read("UMain.pas").find("    lblObservacao: TLabel;"), std::string::npos);
}

TEST_P(DesignerRenameTest, RenameInAnAncestorOrAFrameIsFollowedByTheFormsThatInheritIt) {
  // The two renames reach other files in different ways: UCadastro.dfm inherits from the base
  // form, and UMain.dfm holds the frame, whose components appear in it as inherited objects.
  ASSERT_TRUE(Component("UBase.dfm", "lblTitulo")->SetPropByName("Name", Variant("lblCabecalho")));
  ASSERT_TRUE(Component("UFrameBusca.dfm", "edtBusca")->SetPropByName("Name", Variant("edtTexto")));
  // btnOk: the descendant has a component of the new name.
  ASSERT_TRUE(Component("UCadastro.dfm", "edtCidade")->SetPropByName("Name", Variant("btnAceitar")));
  // The name is free on the base form itself, but the descendant got a btnAceitar just above, and
  // following the rename would give it two. So the descendants are checked first, and the message
  // names the form that stands in the way.
  EXPECT_FALSE(Component("UBase.dfm", "btnOk")->SetPropByName("Name", Variant("btnAceitar")));
  EXPECT_NE(Messages.back().find("FrmCadastro"), std::string::npos);
  EXPECT_TRUE(Component("UBase.dfm", "btnOk"));
  ASSERT_TRUE(SaveAll());
  EXPECT_EQ(Project.Read("UCadastro.dfm"),
            Replaced(Replaced(Replaced(Replaced(Project.Original("UCadastro.dfm"), "inherited lblTitulo: TLabel",
                                                "inherited lblCabecalho: TLabel"),
                                       "object edtCidade: TEdit", "object btnAceitar: TEdit"),
                              "FocusControl = edtCidade", "FocusControl = btnAceitar"),
                     "OnExit = edtCidadeExit", "OnExit = btnAceitarExit"));
  EXPECT_EQ(Project.Read("UMain.dfm"),
            Replaced(Project.Original("UMain.dfm"), "inherited edtBusca: TEdit", "inherited edtTexto: TEdit"));
  EXPECT_EQ(Project.Read("UFrameBusca.dfm"),
            Replaced(Replaced(Project.Original("UFrameBusca.dfm"), "FocusControl = edtBusca", "FocusControl = edtTexto"),
                     "object edtBusca: TEdit", "object edtTexto: TEdit"));
  // Only the field's declaration changes in the frame's unit. The inner replacement is written the
  // usual way, while the outer one replaces a text with itself: the hand-written call keeps the
  // old name.
  EXPECT_EQ(Project.Read("UFrameBusca.pas"),
            Replaced(Replaced(Project.Original("UFrameBusca.pas"), "edtBusca: TEdit;", "edtTexto: TEdit;"),
                     "edtBusca.SelectAll", "edtBusca.SelectAll"));
  // The main form's unit does not follow the frame's rename, although its form file does.
  EXPECT_EQ(Project.Read("UMain.pas"), Project.Original("UMain.pas"));
}

TEST_P(DesignerRenameTest, AReferenceSetBetweenRenamesFollowsTheNextRename) {
  // This rename comes first for the sake of the batch, which finds once which forms a rename
  // reaches. The reference set next makes that finding out of date, and the later rename must
  // still arrive at the base form.
  ASSERT_TRUE(Component("UMain.dfm", "Button1")->SetPropByName("Name", Variant("btnSalvar")));
  // The base form referred to no other form until now.
  ASSERT_TRUE(Component("UBase.dfm", "lblTitulo")->SetPropByName("FocusControl", Variant("FrmMain.Edit1")));
  ASSERT_TRUE(SaveAll());
  // The flag must be clear at this point, otherwise the check after the rename would pass on the
  // change made by setting FocusControl.
  ASSERT_FALSE(FormOf("UBase.dfm").GetModified());
  // Saved, the base form is modified again only when the rename reaches it.
  ASSERT_TRUE(Component("UMain.dfm", "Edit1")->SetPropByName("Name", Variant("edtNome")));
  EXPECT_TRUE(FormOf("UBase.dfm").GetModified());
  ASSERT_TRUE(SaveAll());
  EXPECT_NE(Project.Read("UBase.dfm").find("FocusControl = FrmMain.edtNome"), std::string::npos)
      << Project.Read("UBase.dfm");
}

TEST_F(DesignerTest, ClosingADataModuleKeepsTheReferencesOfOtherForms) {
  TComponent* dbedit = FormOf("UMain.dfm").GetRoot()->FindComponent("DBEdit1");
  ASSERT_NE(GetObjectProp(dbedit, "DataSource"), nullptr);
  Ide().Find(Project.File("UDM.pas").string())->Close();
  // Closing the module destroys the data source, so the live reference becomes null. That is not
  // an edit: the form is not flagged, and a forced save must still write DM.dsClientes instead of
  // dropping the line.
  EXPECT_EQ(GetObjectProp(dbedit, "DataSource"), nullptr);
  EXPECT_FALSE(FormOf("UMain.dfm").GetModified());
  FormOf("UMain.dfm").MarkModified();
  ASSERT_TRUE(SaveAll());
  EXPECT_EQ(Project.Read("UMain.dfm"), Project.Original("UMain.dfm"));
  // Opened again, the references find it.
  Open("UDM.pas");
  // The main form stayed open throughout. Opening the data module is enough to join its references
  // again, to the newly made component.
  EXPECT_EQ(GetObjectProp(dbedit, "DataSource"), FormOf("UDM.dfm").GetRoot()->FindComponent("dsClientes"));
}

TEST_F(DesignerTest, AReferenceIntoAClosedModuleCanBeCleared) {
  Ide().Find(Project.File("UDM.pas").string())->Close();
  // The live property is null already, since the module is closed. Setting it to nothing must
  // still count as a change and drop the remembered reference, or the line would survive the save.
  EXPECT_TRUE(Component("UMain.dfm", "DBEdit1")->SetPropByName("DataSource", Variant("")));
  ASSERT_TRUE(SaveAll());
  std::string dfm = Project.Original("UMain.dfm");
  // Other components have the same DataSource line, so the search starts at DBEdit1's object. The
  // 32 characters erased below are 4 spaces, the 26 of the property and the line end of 2.
  size_t at = dfm.find("    DataSource = DM.dsClientes\r\n", dfm.find("object DBEdit1"));
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(Project.Read("UMain.dfm"), dfm.erase(at, 32));
  // The module opened again does not bring the old reference back.
  Open("UDM.pas");
  EXPECT_EQ(GetObjectProp(FormOf("UMain.dfm").GetRoot()->FindComponent("DBEdit1"), "DataSource"), nullptr);
  // DBEdit2 was not cleared, so its reference does come back. This shows that clearing one leaves
  // the others waiting for their module.
  EXPECT_NE(GetObjectProp(FormOf("UMain.dfm").GetRoot()->FindComponent("DBEdit2"), "DataSource"), nullptr);
}

TEST_F(DesignerTest, AReferenceSetWhileItsModuleWasClosedStaysWhenItOpens) {
  TComponent* root = FormOf("UMain.dfm").GetRoot();
  Ide().Find(Project.File("UDM.pas").string())->Close();
  // Create takes the owner, so the new data source belongs to the form and is destroyed with it.
  auto* local = static_cast<TComponent*>(GetClass("TDataSource")->Create(root));
  local->SetName("dsLocal");
  SetObjectProp(root->FindComponent("DBEdit1"), "DataSource", local);  // as a package would
  // The property is already null here because its module is closed, yet setting null is a choice
  // of its own and must hold when the module opens again. DBGrid1, which nobody set, is the
  // control case: it gets its data source back.
  SetObjectProp(root->FindComponent("DBEdit2"), "DataSource", nullptr);
  Open("UDM.pas");
  EXPECT_EQ(GetObjectProp(root->FindComponent("DBEdit1"), "DataSource"), local);
  EXPECT_EQ(GetObjectProp(root->FindComponent("DBEdit2"), "DataSource"), nullptr);
  EXPECT_EQ(GetObjectProp(root->FindComponent("DBGrid1"), "DataSource"),
            FormOf("UDM.dfm").GetRoot()->FindComponent("dsClientes"));
}

TEST_F(DesignerTest, ADeletedComponentLeavesTheFormFile) {
  TComponent* root = FormOf("UMain.dfm").GetRoot();
  delete root->FindComponent("btnSair");  // the only control on pnlTopo
  delete root->FindComponent("Label3");
  FormOf("UMain.dfm").MarkModified();
  ASSERT_TRUE(SaveAll());
  std::string dfm = Project.Original("UMain.dfm");
  // Erases from the first text up to the second, which itself stays. A failed ASSERT leaves only
  // this function, not the test, so the comparison that follows would then fail as well.
  auto cut = [&](const std::string& from, const std::string& to) {
    size_t b = dfm.find(from), e = dfm.find(to, b);
    ASSERT_NE(b, std::string::npos);
    ASSERT_NE(e, std::string::npos);
    dfm.erase(b, e - b);
  };
  cut("  object Label3: TLabel", "  object lblNome: TLabel");
  // Only the button's object goes. The cut stops before the panel's own end, so pnlTopo remains as
  // an object without children.
  cut("    object btnSair: TBitBtn", "  end\r\n  object Edit1: TEdit");
  EXPECT_EQ(Project.Read("UMain.dfm"), dfm);
  // A component made after a deletion (perhaps where the deleted one lived) is a new one.
  delete root->FindComponent("Label2");
  auto* label = static_cast<TComponent*>(GetClass("TLabel")->Create(root));
  label->SetName("lblNovo");
  // Creating the label with root as owner does not place it anywhere. The parent is set
  // separately, and it decides in which object the label is written.
  label->SetParentComponent(root);
  ASSERT_TRUE(SaveAll());
  std::string saved = Project.Read("UMain.dfm");
  EXPECT_EQ(saved.find("object Label2: TLabel"), std::string::npos);
  EXPECT_NE(saved.find("\r\n  object lblNovo: TLabel\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("object Label1: TLabel"), std::string::npos);
}

TEST_F(DesignerTest, AComponentPutOnTheFormIsWrittenInsideItsParent) {
  TComponent* root = FormOf("UMain.dfm").GetRoot();
  TComponent* panel = root->FindComponent("pnlTopo");
  auto* edit = static_cast<TComponent*>(GetClass("TEdit")->Create(root));
  edit->SetName("edtNovo");
  // Owner and parent differ here: the form owns the edit and the panel holds it. The file follows
  // the parent, which the deeper indentation and the position between btnSair and Edit1 show
  // below.
  edit->SetParentComponent(panel);
  SetPropValue(edit, "Left", Variant(8));
  FormOf("UMain.dfm").MarkModified();
  ASSERT_TRUE(SaveAll());
  std::string dfm = Project.Read("UMain.dfm");
  size_t at = dfm.find("    object edtNovo: TEdit\r\n      Left = 8\r\n");
  ASSERT_NE(at, std::string::npos) << dfm;
  EXPECT_LT(dfm.find("object btnSair: TBitBtn"), at);
  EXPECT_LT(at, dfm.find("  object Edit1: TEdit"));
  // Saved again: nothing more.
  EXPECT_FALSE(FormOf("UMain.dfm").GetModified());
}

namespace {

// The designer's edits of every kind on the example project: components deleted, one
// added inside a panel, an ancestor's component changed on the inherited form (which
// gives it an object of its own), a rename with its references and handlers.
void EditTheExample(TIde& ide, const ProjectCopy& project) {
  // The function runs on whichever copy it is given, in text or binary form, so it must not depend
  // on the format. A failed ASSERT in it returns to the caller, which then goes on to compare the
  // files.
  ide.Open(project.File("Project1.dpr").string());
  // The module is found by the path of its form file, not of its unit. The result is used without
  // a check, so the name has to belong to a module that is open and has a form.
  auto form = [&](const char* name) { return ide.Find(project.File(name).string())->Form(); };
  TComponent* root = form("UMain.dfm")->GetRoot();
  delete root->FindComponent("btnSair");
  delete root->FindComponent("Label3");
  auto* edit = static_cast<TComponent*>(GetClass("TEdit")->Create(root));
  edit->SetName("edtNovo");
  edit->SetParentComponent(root->FindComponent("pnlTopo"));
  SetPropValue(edit, "Left", Variant(8));
  form("UMain.dfm")->MarkModified();
  ASSERT_TRUE(form("UMain.dfm")->FindComponent("Edit1")->SetPropByName("Name", Variant("edtCodigo")));
  ASSERT_TRUE(form("UCadastro.dfm")->FindComponent("btnOk")->SetPropByName("Caption", Variant("Confirmar")));
  ASSERT_TRUE(ide.SaveAll());
}

}  // namespace

TEST(BinaryDesigner, TheExampleAsBinaryFormsTakesTheSameEditsAsItsTextForms) {
  ProjectCopy text, binary;
  const char* forms[] = {"UMain.dfm", "UDM.dfm", "UBase.dfm", "UCadastro.dfm", "UFrameBusca.dfm"};
  // The binary copy starts as an exact conversion of the text forms, so the two projects differ in
  // format alone.
  for (const char* name : forms) Spit(binary.File(name), WriteBinaryDfm(LoadDfmSyntax(text.Read(name), name)));
  for (ProjectCopy* project : {&text, &binary}) {
    // Each project gets an IDE session of its own, ended before the next one starts, so no open
    // module or pending change carries over from one to the other.
    TIdeSession session{TIdeOptions{}};
    EditTheExample(session.Ide(), *project);
  }
  for (const char* name : forms) {
    SCOPED_TRACE(name);
    std::string saved = binary.Read(name);
    ASSERT_TRUE(IsBinaryDfm(saved));
    // The text project serves as the yardstick: its saved forms, converted to binary, must equal
    // what the binary project wrote itself, byte for byte.
    EXPECT_EQ(saved, WriteBinaryDfm(LoadDfmSyntax(text.Read(name), name)));
  }
  // Guards against an empty success: if the edits had done nothing in either project, the
  // comparisons above would hold as well.
  EXPECT_NE(text.Read("UMain.dfm"), text.Original("UMain.dfm"));
  EXPECT_NE(text.Read("UCadastro.dfm"), text.Original("UCadastro.dfm"));
  for (const char* unit : {"UMain.pas", "UCadastro.pas"}) EXPECT_EQ(binary.Read(unit), text.Read(unit)) << unit;
}

// A collection changed since it was read is written whole, as the writer writes it (its
// items' values at their defaults left out); unchanged, it is left as it was.
TEST_F(DesignerTest, AChangedCollectionItemIsWritten) {
  TComponent* root = FormOf("UMain.dfm").GetRoot();
  // The cast gives null if the property is not a collection, and the ASSERT stops the test before
  // the items are used.
  auto* columns = dynamic_cast<TCollection*>(GetObjectProp(root->FindComponent("DBGrid1"), "Columns"));
  ASSERT_TRUE(columns);
  SetPropValue(columns->Items(1), "Width", Variant(280));
  FormOf("UMain.dfm").MarkModified();
  ASSERT_TRUE(SaveAll());
  const std::string before = "    Columns = <\r\n      item\r\n        Expanded = False\r\n        FieldName = 'ID'\r\n"
                             "        Width = 48\r\n        Visible = True\r\n      end\r\n      item\r\n"
                             "        Expanded = False\r\n        FieldName = 'NOME'\r\n"
                             "        Title.Caption = 'Nome do cliente'\r\n        Width = 300\r\n        Visible = True\r\n"
                             "      end>\r\n";
  // Only the second item's Width was changed, from 300 to 280, but the Visible = True line goes
  // from both items: the collection is written anew as a whole, and values at their defaults are
  // left out. Expanded = False is not a default and stays.
  const std::string after = "    Columns = <\r\n      item\r\n        Expanded = False\r\n        FieldName = 'ID'\r\n"
                            "        Width = 48\r\n      end\r\n      item\r\n        Expanded = False\r\n"
                            "        FieldName = 'NOME'\r\n        Title.Caption = 'Nome do cliente'\r\n"
                            "        Width = 280\r\n      end>\r\n";
  // Makes sure the example still holds this text, so that the replacement below has something to
  // act on.
  ASSERT_NE(Project.Original("UMain.dfm").find(before), std::string::npos);
  EXPECT_EQ(Project.Read("UMain.dfm"), Replaced(Project.Original("UMain.dfm"), before, after));
  // Saved again without a change: nothing more.
  FormOf("UMain.dfm").MarkModified();
  // The mark forces another save without any change. The collection must now count as unchanged
  // against the file just written, and the result stays the same.
  ASSERT_TRUE(SaveAll());
  EXPECT_EQ(Project.Read("UMain.dfm"), Replaced(Project.Original("UMain.dfm"), before, after));
}
