// Modules over the example project: what opens, the file editors, the current module,
// the designed forms with their classes, owners and parents, and the services' queries.
#include "host_fixture.h"

#include "host/ide/class_catalogue.h"
#include "db/db.h"
#include "host/ide/designed_form.h"
#include "rtl/typinfo.h"
#include "vcl/controls.h"
#include "vcl/dfm_encoding.h"
#include "tests/support/packet_text.h"

using namespace zorv;
using namespace zorv_test;

namespace {

using ModulesTest = IdeFixture;

// Only the last part of the path is compared, so the expectations hold wherever the project's copy
// lies.
std::string FileOf(const IPtr<IOTAEditor>& editor) { return fs::path(editor->GetFileName()).filename().string(); }

}  // namespace

// The services list the project as module 0 and its six units after it, which makes seven. A unit
// with a form has two file editors, the source at 0 and the form at 1.
TEST_F(ModulesTest, ProjectOpensItsUnitsWithSourceThenFormEditors) {
  TModule& project = Open("Project1.dpr");
  auto services = IntfCast<IOTAModuleServices>(BorlandIDEServices);
  ASSERT_EQ(services->GetModuleCount(), 7);
  EXPECT_EQ(services->CurrentModule().get(), static_cast<IOTAModule*>(&project));
  EXPECT_TRUE(Supports<IOTAProject>(services->GetModule(0)));
  // Indexes run from 0 to 6 here, so 7 is one past the end. Both 7 and -1 give an empty reference
  // instead of throwing.
  EXPECT_FALSE(services->GetModule(7));
  EXPECT_FALSE(services->GetModule(-1));
  ASSERT_EQ(project.GetModuleFileCount(), 1);
  EXPECT_FALSE(Supports<IOTAFormEditor>(project.GetModuleFileEditor(0)));

  struct Expect {
    const char* unit;
    std::vector<std::string> files;
  } expected[] = {
      {"UMain.pas", {"UMain.pas", "UMain.dfm"}},      {"UDM.pas", {"UDM.pas", "UDM.dfm"}},
      {"UBase.pas", {"UBase.pas", "UBase.dfm"}},      {"UCadastro.pas", {"UCadastro.pas", "UCadastro.dfm"}},
      {"UFrameBusca.pas", {"UFrameBusca.pas", "UFrameBusca.dfm"}}, {"UUtils.pas", {"UUtils.pas"}},
  };
  // Module 0 is the project, so the unit at expected[i] is module i + 1: UMain.pas is module 1 and
  // UUtils.pas is module 6.
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(expected[i].unit);
    IPtr<IOTAModule> m = services->GetModule(i + 1);
    EXPECT_EQ(fs::path(m->GetFileName()).filename().string(), expected[i].unit);
    EXPECT_FALSE(Supports<IOTAProject>(m));
    ASSERT_EQ(m->GetModuleFileCount(), static_cast<int>(expected[i].files.size()));
    for (int f = 0; f < m->GetModuleFileCount(); ++f) {
      IPtr<IOTAEditor> editor = m->GetModuleFileEditor(f);
      EXPECT_EQ(FileOf(editor), expected[i].files[f]);
      // Index 1 is the form's place. UUtils.pas has one file, so its loop ends before reaching it.
      EXPECT_EQ(static_cast<bool>(Supports<IOTAFormEditor>(editor)), f == 1);
      EXPECT_EQ(editor->GetModule().get(), m.get());
    }
  }
  // The project's own file is left out of this list, so its indexes are one lower than the
  // services': UUtils.pas is 5 here and module 6 there.
  auto unitNames = IntfCast<IOTAProject>(services->GetModule(0))->GetUnitFileNames();
  ASSERT_EQ(unitNames.size(), 6u);
  EXPECT_EQ(fs::path(unitNames[5]).filename(), "UUtils.pas");
}

// Opening, showing and closing each move the current module; before the first open and after the
// last close there is none.
TEST_F(ModulesTest, CurrentModuleIsTheLastOpenedOrActivated) {
  auto services = IntfCast<IOTAModuleServices>(BorlandIDEServices);
  EXPECT_FALSE(services->CurrentModule());
  TModule& dm = Open("UDM.pas");
  TModule& utils = Open("UUtils.pas");
  EXPECT_EQ(services->CurrentModule().get(), static_cast<IOTAModule*>(&utils));
  dm.Show();
  EXPECT_EQ(services->CurrentModule().get(), static_cast<IOTAModule*>(&dm));
  // Opening an open file (by its form) activates its module.
  utils.Show();
  // A form file belongs to its unit's module, so opening UDM.dfm returns the module already open
  // for UDM.pas and the count stays at two.
  EXPECT_EQ(&Open("UDM.dfm"), &dm);
  EXPECT_EQ(services->CurrentModule().get(), static_cast<IOTAModule*>(&dm));
  EXPECT_EQ(services->GetModuleCount(), 2);
  // Closing the current module hands its place to one still open.
  dm.Close();
  EXPECT_EQ(services->CurrentModule().get(), static_cast<IOTAModule*>(&utils));
  utils.Close();
  EXPECT_FALSE(services->CurrentModule());
  EXPECT_EQ(services->GetModuleCount(), 0);
}

TEST_F(ModulesTest, DesignedFormIsBuiltFromItsFormFileInTheDesigningState) {
  Open("Project1.dpr");
  TDesignedForm& form = *FormOf("UMain.dfm").Form();
  TComponent* root = form.Root();
  EXPECT_EQ(root->ClassName(), "TFrmMain");
  EXPECT_TRUE(root->InheritsFrom("TForm"));
  EXPECT_TRUE(root->HasState(csDesigning));
  // Owned by the root in stream order; the frame owns its inner components.
  std::vector<std::string> owned;
  for (int i = 0; i < root->ComponentCount(); ++i) owned.push_back(root->Components(i)->Name());
  std::vector<std::string> expected = {"Label1", "Label2", "Label3", "lblNome", "DBText1", "pnlTopo", "btnSair",
                                       "Edit1", "Edit2", "Button1", "DBEdit1", "DBEdit2", "DBLookupComboBox1",
                                       "DBGrid1", "DBNavigator1", "FrameBusca1"};
  // The whole list is compared, so order counts as well as membership. btnSair is in it although
  // it sits in pnlTopo, because the root owns what its panels hold; the frame's three inner
  // components are not, because the frame owns them.
  EXPECT_EQ(owned, expected);
  TComponent* frame = root->FindComponent("FrameBusca1");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->ClassName(), "TFrameBusca");
  EXPECT_TRUE(frame->InheritsFrom("TFrame"));
  ASSERT_EQ(frame->ComponentCount(), 3);
  EXPECT_EQ(frame->Components(1)->Name(), "edtBusca");
  EXPECT_EQ(GetOrdProp(frame->Components(1), "Width"), 153);  // the placing form's value
  // What the frame's own form file brings in counts as inherited. The frame itself is placed by
  // this form, so it does not.
  EXPECT_TRUE(form.IsInherited(frame->Components(0)));
  EXPECT_FALSE(form.IsInherited(frame));
  // Parents and references.
  auto* btnSair = dynamic_cast<TControl*>(root->FindComponent("btnSair"));
  ASSERT_NE(btnSair, nullptr);
  // Parent and owner differ here: the panel shows the button, the root owns it.
  EXPECT_EQ(btnSair->Parent(), root->FindComponent("pnlTopo"));
  EXPECT_EQ(GetObjectProp(root->FindComponent("Label1"), "FocusControl"), root->FindComponent("Edit1"));
  EXPECT_EQ(GetObjectProp(frame->Components(0), "FocusControl"), frame->Components(1));
  // A reference to the data module, resolved once it opened after this form.
  TComponent* dm = FormOf("UDM.dfm").Form()->Root();
  EXPECT_EQ(GetObjectProp(root->FindComponent("DBEdit1"), "DataSource"), dm->FindComponent("dsClientes"));
  // Events keep their handlers' names.
  EXPECT_EQ(GetMethodProp(root->FindComponent("Button1"), "OnClick").Name, "Button1Click");
}

// Only the descendant's unit is opened by name. The class chain and the components of TFrmBase
// must come from reading UBase's form before UCadastro's.
TEST_F(ModulesTest, InheritedFormReadsItsAncestorFirst) {
  Open("UCadastro.pas");
  TDesignedForm& form = *FormOf("UCadastro.dfm").Form();
  TComponent* root = form.Root();
  std::vector<std::string> chain = ParentChain(root->ClassType());
  // The next lines index the first three entries, so a shorter chain has to stop the test here.
  ASSERT_GE(chain.size(), 3u);
  EXPECT_EQ(chain[0], "TFrmCadastro");
  EXPECT_EQ(chain[1], "TFrmBase");
  EXPECT_EQ(chain[2], "TForm");
  TComponent* lblTitulo = root->FindComponent("lblTitulo");
  ASSERT_NE(lblTitulo, nullptr);
  Variant value;
  IPtr<IOTAComponent> handle = FormOf("UCadastro.dfm").Handle(lblTitulo);
  // The call reports success and fills the Variant passed to it. The same Variant serves the later
  // reads, so each is asserted: a failed one could leave the previous property's value to be
  // compared.
  ASSERT_TRUE(handle->GetPropValueByName("Caption", value));
  EXPECT_EQ(value.AsString(), "Cadastro");
  EXPECT_TRUE(form.IsInherited(lblTitulo));
  EXPECT_TRUE(form.IsInherited(root->FindComponent("btnOk")));
  // edtCidade is added by the descendant's own form, unlike the two components checked before it.
  EXPECT_FALSE(form.IsInherited(root->FindComponent("edtCidade")));
  IPtr<IOTAComponent> rootHandle = FormOf("UCadastro.dfm").GetRootComponent();
  ASSERT_TRUE(rootHandle->GetPropValueByName("Caption", value));
  EXPECT_EQ(value.AsString(), "Cadastro");
  ASSERT_TRUE(rootHandle->GetPropValueByName("BorderStyle", value));
  EXPECT_EQ(value.AsString(), "bsDialog");  // from the ancestor
}

// Active and Connected read back True as the form file has them, with no database behind any of
// these components.
TEST_F(ModulesTest, DesignedDatasetsAndConnectionsOpenNothing) {
  Open("UDM.pas");
  TComponent* dm = FormOf("UDM.dfm").Form()->Root();
  EXPECT_EQ(dm->ClassName(), "TDM");
  for (const char* name : {"cdsClientes", "tblPedidos", "qryProdutos", "ADOQuery1", "FDQuery1"}) {
    SCOPED_TRACE(name);
    TComponent* c = dm->FindComponent(name);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->InheritsFrom("TDataSet"));
    EXPECT_TRUE(GetPropValue(c, "Active").AsBoolean());
  }
  for (const char* name : {"Database1", "ADOConnection1", "FDConnection1"})
    EXPECT_TRUE(GetPropValue(dm->FindComponent(name), "Connected").AsBoolean()) << name;
  // The fields are the dataset's children and the module's components.
  EXPECT_NE(dm->FindComponent("cdsClientesNOME"), nullptr);
}

// Two failures of different weight: a class nobody declares still gives a usable form, while a
// form file that cannot be parsed costs the module its form editor but not its source.
TEST_F(ModulesTest, UnknownClassesAreSynthesizedAndUnreadableFormsLeaveTheUnit) {
  Spit(Project.File("UVendor.pas"), "unit UVendor;\r\ninterface\r\ntype\r\n  TFrmVendor = class(TForm)\r\n"
                                    "  end;\r\nimplementation\r\nend.\r\n");
  Spit(Project.File("UVendor.dfm"),
       "object FrmVendor: TFrmVendor\r\n  object Grid1: TVendorGrid\r\n    object Col1: TVendorColumn\r\n"
       "      Kind = ckWide\r\n    end\r\n  end\r\n  object Timer9: TVendorTimer\r\n  end\r\nend\r\n");
  TModule& vendor = Open("UVendor.pas");
  ASSERT_NE(vendor.Form(), nullptr);
  TComponent* root = vendor.Form()->Form()->Root();
  EXPECT_TRUE(root->FindComponent("Grid1")->InheritsFrom("TWinControl"));
  // A class nothing knows is guessed the same way whatever the form shows of it.
  EXPECT_EQ(root->FindComponent("Timer9")->ClassType()->ClassParent(), root->FindComponent("Grid1")->ClassType()->ClassParent());
  EXPECT_EQ(root->FindComponent("Col1")->ClassName(), "TVendorColumn");
  // Nothing describes TVendorColumn's Kind, so its value can only be carried through as read.
  // Comparing all the bytes shows that it and the rest of the form are written back unchanged.
  EXPECT_EQ(vendor.Form()->Form()->Bytes(), Project.Read("UVendor.dfm"));  // the unknown Kind is kept

  Spit(Project.File("UBroken.pas"), "unit UBroken;\r\ninterface\r\nimplementation\r\nend.\r\n");
  // The string is never closed and the object has no end, so reading this form fails.
  Spit(Project.File("UBroken.dfm"), "object Broken: TForm\r\n  Caption = 'unterminated\r\n");
  TModule& broken = Open("UBroken.pas");
  EXPECT_EQ(broken.GetModuleFileCount(), 1);
  ASSERT_FALSE(Messages.empty());
  EXPECT_NE(Messages.back().find("UBroken.dfm"), std::string::npos);
  // The save succeeds for the unit alone. The form that was not read must stay as it is on disk,
  // since the module holds nothing to write in its place.
  EXPECT_TRUE(broken.Save(false, true));
  EXPECT_EQ(Project.Read("UBroken.dfm"), "object Broken: TForm\r\n  Caption = 'unterminated\r\n");
}

TEST_F(ModulesTest, UserCatalogueGivesClassesTheirParents) {
  // A catalogue entry names a class and its parent, then one indented line for each property with
  // its type and default. Prepared defaults to False here and the form sets True, so the value
  // read below comes from the form.
  Spit(Project.File("mine.txt"), "TMyVendorQuery : TCustomADODataSet\n  Prepared bool False\n");
  Spit(Project.File("UQ.pas"), "unit UQ;\r\ninterface\r\nimplementation\r\nend.\r\n");
  Spit(Project.File("UQ.dfm"), "object DMQ: TDataModule\r\n  object Q1: TMyVendorQuery\r\n    Active = True\r\n"
                               "    Prepared = True\r\n  end\r\nend\r\n");
  TIdeOptions options;
  options.CatalogueFiles = {Project.File("mine.txt").string()};
  // The old session has to end before the new one starts, because a session's end empties the
  // global BorlandIDEServices. Assigning the new session directly would build it first and destroy
  // the old one after it.
  Session.reset();
  Session = std::make_unique<TIdeSession>(options);
  TModule& m = Open("UQ.pas");
  TComponent* q = m.Form()->Form()->Root()->FindComponent("Q1");
  ASSERT_NE(q, nullptr);
  EXPECT_TRUE(q->InheritsFrom("TDataSet"));
  EXPECT_TRUE(GetPropValue(q, "Prepared").AsBoolean());
}

TEST_F(ModulesTest, OpeningAMissingFileFails) {
  // The failed open leaves no half-made module in the list.
  EXPECT_THROW(Open("Nothing.pas"), Exception);
  EXPECT_EQ(Ide().GetModuleCount(), 0);
}

TEST_F(ModulesTest, AProjectInTheMachinesCodePageFindsItsUnitsAndNoHeadingIsReported) {
  // 'UMé.pas' written by the IDE in Windows-1252; the unit's file is named in UTF-8.
  fs::copy_file(Project.File("UUtils.pas"), Project.File("UMé.pas"));
  // The byte E9 is é in Windows-1252 and is not valid UTF-8 in this place, so the path has to be
  // converted before the file can be found.
  Spit(Project.File("P.dpr"), "program P;\r\nuses\r\n  UMe in 'UM\xE9.pas';\r\nbegin\r\nend.\r\n");
  Open("P.dpr");
  EXPECT_TRUE(Messages.empty()) << Messages.front();
  EXPECT_TRUE(Ide().Find(Project.File("UMé.pas").string()));
  // Two contents without a program heading: an empty file and binary bytes. The length of 16 is
  // given because the text holds null characters, at the first of which a plain C string would
  // end.
  for (const std::string& bytes : {std::string(), std::string("\x89PNG\r\n\x1A\n\0\0binary", 16)}) {
    Messages.clear();
    Spit(Project.File("Q.dpr"), bytes);
    Open("Q.dpr");
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find("is not a project"), std::string::npos) << Messages[0];
    // Q.dpr must be closed before the next round, as opening a file that is already open only
    // activates its module and would not read the new bytes.
    Ide().CloseAll();
  }
}

TEST_F(ModulesTest, AProjectIsReadInTheCodePageSetForItAndMayStartWithAByteOrderMark) {
  fs::create_directories(Project.File("程序A"));
  fs::copy_file(Project.File("UUtils.pas"), Project.File("程序A") / "U.pas");
  // The literal is split before the A because a hex escape takes every hex digit that follows:
  // \xF2A would be read as one escape.
  const std::string gbk = "program P;\r\nuses\r\n  U in '\xB3\xCC\xD0\xF2" "A\\U.pas';\r\nbegin\r\nend.\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    int codePage;
    bool opens;
  } cases[] = {
      {"UTF-8 after a byte order mark", "\xEF\xBB\xBFprogram P;\r\nuses\r\n  U in '程序A\\U.pas';\r\nbegin\r\nend.\r\n",
       0, true},
      {"GBK with --codepage 936", gbk, 936, true},
      {"GBK read as Windows-1252", gbk, 0, false},
  };
  // The default code page is shared by the whole process. It is put back straight after each open,
  // before any assertion can leave the test early.
  const int saved = DfmDefaultCodePage();
  for (const Case& c : cases) {
    Messages.clear();
    SetDfmDefaultCodePage(c.codePage);
    Spit(Project.File("P.dpr"), c.bytes);
    Open("P.dpr");
    SetDfmDefaultCodePage(saved);
    // In code page 936 the four bytes are the two characters 程序, which names the folder made
    // above. Read as Windows-1252 they become four Latin characters, and no such folder exists.
    EXPECT_EQ(Ide().Find((Project.File("程序A") / "U.pas").string()) != nullptr, c.opens) << c.what;
    if (c.opens) {
      EXPECT_TRUE(Messages.empty()) << c.what << ": " << Messages.front();
    } else {
      // The unit it cannot find says how to read the project in its code page.
      ASSERT_EQ(Messages.size(), 1u) << c.what;
      EXPECT_NE(Messages[0].find("--codepage"), std::string::npos) << Messages[0];
    }
    Ide().CloseAll();
  }
}

TEST_F(ModulesTest, AUnitOnADriveIsFoundWhereTheDriveIsMappedAndReportedWhereItIsNot) {
  // The drive letter is mapped by the environment variable ZORV_DRIVE_Q, which names the folder
  // that stands for the drive's root.
  const std::string dpr = "program P;\r\nuses\r\n  UW in 'Q:\\nowhere\\UW.pas';\r\nbegin\r\nend.\r\n";
  Spit(Project.File("P.dpr"), dpr);
  ::unsetenv("ZORV_DRIVE_Q");
  Open("P.dpr");
  // Not "Q:/nowhere/UW.pas" beside the project: the drive is named, and the file.
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_NE(Messages[0].find("Q:\\nowhere\\UW.pas"), std::string::npos) << Messages[0];
  EXPECT_NE(Messages[0].find("drive Q: is not mapped"), std::string::npos) << Messages[0];
  // The project itself stays open without the unit it could not find.
  EXPECT_EQ(Ide().GetModuleCount(), 1);
  // Closing makes the second open read the project again, this time with the drive mapped.
  Ide().CloseAll();

  Messages.clear();
  fs::create_directories(Project.File("drive_q") / "Nowhere");
  // The folder and file differ in letter case from the project's nowhere\UW.pas, so the mapped
  // path is also matched without regard to case.
  fs::copy_file(Project.File("UUtils.pas"), Project.File("drive_q") / "Nowhere" / "uw.pas");
  ::setenv("ZORV_DRIVE_Q", Project.File("drive_q").c_str(), 1);
  Open("P.dpr");
  ::unsetenv("ZORV_DRIVE_Q");
  EXPECT_TRUE(Messages.empty()) << Messages.front();
  EXPECT_TRUE(Ide().Find((Project.File("drive_q") / "Nowhere" / "uw.pas").string()));
}

TEST_F(ModulesTest, AProjectFindsItsUnitsWhateverTheLetterCaseOfEachPartOfTheirPaths) {
  fs::create_directories(Project.File("Source") / "Common");
  // The project folder keeps its own UUtils.pas, so finding the copy in Source/Common shows that
  // the path was followed and not just the file name.
  fs::copy_file(Project.File("UUtils.pas"), Project.File("Source") / "Common" / "UUtils.pas");
  Spit(Project.File("P.dpr"), "program P;\r\nuses\r\n  UUtils in 'source\\COMMON\\uutils.PAS';\r\nbegin\r\nend.\r\n");
  Open("P.dpr");
  EXPECT_TRUE(Messages.empty()) << Messages.front();
  // The module is looked up by the spelling on disk, not by the one in the uses clause.
  EXPECT_TRUE(Ide().Find((Project.File("Source") / "Common" / "UUtils.pas").string()));
}

TEST_F(ModulesTest, SessionSetsAndEmptiesTheServiceReference) {
  ASSERT_TRUE(BorlandIDEServices);
  EXPECT_TRUE(IntfCast<IOTAServices>(BorlandIDEServices));
  EXPECT_TRUE(IntfCast<INTAServices>(BorlandIDEServices));
  EXPECT_TRUE(IntfCast<IOTAModuleServices>(BorlandIDEServices));
  EXPECT_TRUE(IntfCast<IOTAKeyboardServices>(BorlandIDEServices));
  Open("UMain.pas");
  // The session ends with a module still open, and the global reference must be empty even so.
  Session.reset();
  EXPECT_FALSE(BorlandIDEServices);
}

TEST_F(ModulesTest, ADesignedClientDatasetReadsNoFileEvenWhenItExists) {
  // The dataset's file, where a client dataset would look for it.
  const std::string packet = zdb_test::MakePacket("<FIELD attrname=\"ID\" fieldtype=\"i4\"/>", "<ROW ID=\"1\"/>");
  std::error_code ec;
  fs::path old = fs::current_path(ec);
  // A relative file name is resolved against the current folder, so the test moves to where the
  // two packets are written. The folder belongs to the whole process and is restored before the
  // last checks.
  fs::current_path(Project.Dir);
  Spit(Project.File("clientes.xml"), packet);
  Spit(Project.File("cidades.xml"), packet);
  TModule& dm = Open("UDM.pas");
  TComponent* cds = dm.Form()->GetRoot()->FindComponent("cdsCidades");
  // The two datasets become active by different routes: cdsCidades by an edit through its designer
  // handle, cdsClientes by the value in its form file.
  EXPECT_TRUE(IntfCast<IOTAComponent>(dm.Form()->Handle(cds))->SetPropByName("Active", Variant(true)));
  TComponent* clientes = dm.Form()->GetRoot()->FindComponent("cdsClientes");
  EXPECT_TRUE(GetPropValue(clientes, "Active").AsBoolean());
  // Active reads True as a designed value while the dataset's real state stays dsInactive, so
  // neither route has loaded the packet.
  for (TComponent* c : {cds, clientes}) EXPECT_EQ(As<TDataSet>(c)->State(), dsInactive) << c->Name();
  Ide().CloseAll();
  fs::current_path(old);
  // Closing the modules has not written the datasets' files either.
  EXPECT_EQ(Project.Read("clientes.xml"), packet);
  EXPECT_EQ(Project.Read("cidades.xml"), packet);
}
