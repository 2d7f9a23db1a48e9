// The package's designer access routines over the host: the active module's form editor
// found among its file editors, selection by name, the live component and the designer,
// and the failures the tools interfaces raise.
#include "package/ide/U_Funcoes_IOTA.h"
#include "tests/host/host_fixture.h"

using namespace zorv;
using namespace zorv_test;

namespace {

using FuncoesIotaTest = IdeFixture;

// A designer component that does not offer the native interface.
class TForeignComponent : public TInterfacedObject, public IOTAComponent {
public:
  // IOTAComponent is the one interface listed, so a query for the native component interface finds
  // nothing. The cast error test depends on that.
  RTL_IMPLEMENT_IINTERFACE(TForeignComponent, IOTAComponent)
  std::string GetComponentType() override { return "TButton"; }
  IPtr<IOTAComponent> GetParent() override { return {}; }
  bool IsTControl() override { return true; }
  int GetPropCount() override { return 0; }
  std::string GetPropName(int) override { return {}; }
  bool GetPropValueByName(const std::string&, Variant&) override { return false; }
  bool SetPropByName(const std::string&, const Variant&) override { return false; }
  int GetComponentCount() override { return 0; }
  IPtr<IOTAComponent> GetComponent(int) override { return {}; }
  bool Select(bool) override { return false; }
};

// An IDE that answers only IOTAServices.
class TServicesOnly : public TInterfacedObject, public IOTAServices {
public:
  RTL_IMPLEMENT_IINTERFACE(TServicesOnly, IOTAServices)
  int AddNotifier(const IPtr<IOTAIDENotifier>&) override { return 0; }
  void RemoveNotifier(int) override {}
  std::string GetBaseRegistryKey() override { return {}; }
};

}  // namespace

TEST_F(FuncoesIotaTest, TheFormEditorIsFoundAfterTheSourceEditor) {
  // Open also makes the module the active one, which is what lets the argument-free routines below
  // find its form.
  TModule& main = Open("UMain.pas");
  ASSERT_EQ(main.GetModuleFileCount(), 2);
  // File 0 is not a form editor, so a search that stopped at the first file would come back empty;
  // it has to go on to index 1.
  ASSERT_FALSE(Supports<IOTAFormEditor>(main.GetModuleFileEditor(0)));
  IPtr<IOTAFormEditor> active = GetActiveFormEditor();
  ASSERT_TRUE(active);
  // The form object is cast to the same interface type before comparing, because an interface
  // pointer and the object's own pointer can differ in address under multiple inheritance.
  EXPECT_EQ(active.get(), static_cast<IOTAFormEditor*>(main.Form()));
  EXPECT_EQ(GetFormEditorFromModule(IPtr<IOTAModule>(static_cast<IOTAModule*>(&main))).get(), active.get());
  EXPECT_EQ(GetTComponent(active->GetRootComponent())->Name(), "FrmMain");
  IPtr<IDesigner> designer = GetActiveFormDesigner();
  ASSERT_TRUE(designer);
  EXPECT_EQ(designer->GetRoot(), main.Form()->GetRoot());
}

TEST_F(FuncoesIotaTest, AUnitWithoutAFormGivesEmptyResults) {
  TModule& utils = Open("UUtils.pas");
  EXPECT_FALSE(GetActiveFormEditor());
  EXPECT_FALSE(GetFormEditorFromModule(IPtr<IOTAModule>(static_cast<IOTAModule*>(&utils))));
  // With no form in the active module the lookup by name gives null instead of raising.
  EXPECT_EQ(FN_Seleciona_Componente("Edit1"), nullptr);
  EXPECT_FALSE(GetActiveFormDesigner());
  // So does a project, and no module at all.
  Open("Project1.dpr");
  EXPECT_FALSE(GetActiveFormEditor());
  Ide().CloseAll();
  EXPECT_FALSE(GetActiveFormEditor());
  EXPECT_FALSE(GetActiveFormDesigner());
}

TEST_F(FuncoesIotaTest, EmptyArgumentsGiveEmptyResults) {
  EXPECT_FALSE(GetFormEditorFromModule(IPtr<IOTAModule>()));
  // A null component gives null quietly, while a component that is there but lacks the native
  // interface raises EIntfCastError, as the last test shows.
  EXPECT_EQ(GetTComponent(IPtr<IOTAComponent>()), nullptr);
  Open("UMain.pas");
  // A form is open here, so the null result comes from the empty name alone.
  EXPECT_EQ(FN_Seleciona_Componente(""), nullptr);
}

TEST_F(FuncoesIotaTest, SelectingByNameMakesTheOnlySelectionOrChangesNothing) {
  TModule& main = Open("UMain.pas");
  TFormEditor& form = *main.Form();
  // The name is matched without regard to case: "edit2" finds the component whose stored name is
  // "Edit2".
  TComponent* edit2 = FN_Seleciona_Componente("edit2");
  ASSERT_NE(edit2, nullptr);
  EXPECT_EQ(edit2->Name(), "Edit2");
  // Passing true adds Label1 to the selection. The count of 2 therefore also proves that the call
  // above had selected Edit2.
  form.Select(form.GetRoot()->FindComponent("Label1"), true);
  ASSERT_EQ(form.GetSelCount(), 2);
  // Selecting by name replaces both earlier entries and leaves Button1 alone.
  EXPECT_EQ(FN_Seleciona_Componente("Button1")->Name(), "Button1");
  ASSERT_EQ(form.GetSelCount(), 1);
  EXPECT_EQ(form.GetSelection(0)->GetNamePath(), "Button1");
  // A name that is not found must leave the selection as it was: still one entry, still Button1.
  EXPECT_EQ(FN_Seleciona_Componente("NotOnTheForm"), nullptr);
  ASSERT_EQ(form.GetSelCount(), 1);
  EXPECT_EQ(form.GetSelection(0), form.GetRoot()->FindComponent("Button1"));
}

TEST_F(FuncoesIotaTest, QueriesTheHostDoesNotAnswerRaiseTheCastError) {
  EXPECT_THROW(GetTComponent(IPtr<IOTAComponent>(new TForeignComponent)), EIntfCastError);
  // The fixture's IDE has to go first, so that the routine meets an empty host before the limited
  // one is installed below.
  Session.reset();
  // No IDE at all: nothing is active.
  EXPECT_FALSE(GetActiveFormEditor());
  // An IDE is present now but does not answer the module query. That is an error, unlike having no
  // IDE, which just gives an empty result.
  BorlandIDEServices = IPtr<IInterface>(static_cast<IOTAServices*>(new TServicesOnly));
  EXPECT_THROW(GetActiveFormEditor(), EIntfCastError);
  EXPECT_THROW(FN_Seleciona_Componente("Edit1"), EIntfCastError);
  // The variable is global, so the stub is dropped here to keep it from later tests.
  BorlandIDEServices.reset();
}
