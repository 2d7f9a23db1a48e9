#include "package/ide/U_ZORV_Reg.h"

#include "package/ide/U_ZORV_Notifier.h"
#include "package/shared/U_ZORV_Func.h"
#include "package/shared/U_ZORV_Resource.h"
#include "rtl/exceptions.h"
#include "rtl/paths.h"
#include "toolsapi/toolsapi.h"
#include "vcl/dialogs.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/menus.h"

TZORVIDEx_New_Menu_Item* v_Inst_ZORVIDEx = nullptr;
int v_ID_Notifier = -1;

RTL_IMPLEMENT_CLASS(TZORVIDEx_New_Menu_Item) {}

void TZORVIDEx_New_Menu_Item::StartTimer() {
  FTimer = new TTimer(nullptr);
  FTimer->SetInterval(1000);
  FTimer->SetOnTimer([this](TObject* Sender) { AddMenuItems(Sender); });
  FTimer->SetEnabled(true);
  FMenuBuilt = false;
}

// The first tick builds the menu from the resource holder form, which is created for
// the purpose (or taken as it is when it exists) and freed at the end. A failure while
// creating the items is shown and the build goes on with the items made so far. Any
// other failure leaves the menu unbuilt (the holder is freed all the same); the timer is
// gone already, so it is not tried again.
void TZORVIDEx_New_Menu_Item::AddMenuItems(TObject*) {
  FreeAndNil(FTimer);
  if (F_ZORV_Resource == nullptr) Application->CreateForm(F_ZORV_Resource);
  try {
    BuildMenu();
  } catch (...) {
    FN_Destroi_Objeto(F_ZORV_Resource);
    throw;
  }
  FN_Destroi_Objeto(F_ZORV_Resource);
  FMenuBuilt = true;
}

void TZORVIDEx_New_Menu_Item::BuildMenu() {
  IPtr<INTAServices> services = IntfCast<INTAServices>(BorlandIDEServices);
  if (!services) throw EInvalidOperation("INTAServices not available");
  FMainMenu = services->GetMainMenu();
  if (FMainMenu == nullptr) throw EInvalidOperation("The IDE has no main menu");

  FMenuTop = new TMenuItem(FMainMenu);
  FMenuTop->SetCaption("&ZORV");
  try {
    for (size_t i = 0; i < ZORV_COMMAND_COUNT; ++i) {
      const TZORVMenuCommand& command = ZORV_MENU_COMMANDS[i];
      PR_Inicializa_Menu(this->*command.Field, command.ComponentName, static_cast<int>(i), command.ImageIndex,
                         command.OnClick);
    }
  } catch (const Exception& e) {
    ShowMessage(e.Message() + "\r\nInicialization");
  }
  SetShortCuts();

  FMainMenu->Items()->Insert(FMainMenu->Items()->Count() - 3, FMenuTop);
}

// The commands with a shortcut field take their shortcuts from the settings record (an
// empty field, or a settings table that could not be opened, gives none). An item whose
// creation failed is passed over.
void TZORVIDEx_New_Menu_Item::SetShortCuts() {
  TClientDataSet* settings = F_ZORV_Resource ? F_ZORV_Resource->cds_Config : nullptr;
  const bool open = settings != nullptr && settings->Active();
  for (const TZORVMenuCommand& command : ZORV_MENU_COMMANDS) {
    TMenuItem* item = this->*command.Field;
    if (command.ShortCut == nullptr || item == nullptr) continue;
    item->SetShortCut(open ? (F_ZORV_Resource->*command.ShortCut)->AsInteger() : 0);
  }
}

void TZORVIDEx_New_Menu_Item::PR_Inicializa_Menu(TMenuItem*& Item, const std::string& ComponentName, int Position,
                                                 int ImageIndex, void (TZORVIDEx_New_Menu_Item::*OnClick)(TObject*)) {
  Item = new TMenuItem(FMenuTop);
  Item->SetCaption(FN_Get_Component_StringResource("", ComponentName + ".Caption"));
  Item->SetHint(FN_Get_Component_StringResource("", ComponentName + ".Hint"));
  Item->OnClick = [this, OnClick](TObject* Sender) { (this->*OnClick)(Sender); };
  Item->SetName(ComponentName);
  if (ImageIndex != -1 && F_ZORV_Resource != nullptr) {
    TBitmap image;
    if (F_ZORV_Resource->il_Menu->GetBitmap(ImageIndex, &image)) Item->SetBitmap(&image);
  }
  FMenuTop->Insert(Position, Item);
}

const TZORVMenuCommand& FN_Menu_Command(TZORVCommand Command) {
  const auto index = static_cast<size_t>(Command);
  if (index >= ZORV_COMMAND_COUNT) throw EListError("No ZORV command " + std::to_string(index));
  return ZORV_MENU_COMMANDS[index];
}

namespace {

// One hook a row of the table, found through the row's check of the command.
TZORVCommandRun& HookOf(TZORVCommand Command) {
  static TZORVCommandRun hooks[ZORV_COMMAND_COUNT] = {};
  return hooks[&FN_Menu_Command(Command) - ZORV_MENU_COMMANDS];
}

// A command whose dialog is not part of the package does nothing and says nothing.
void RunCommand(TZORVCommand Command, TObject* Sender) {
  if (TZORVCommandRun run = HookOf(Command)) run(Sender);
}

}  // namespace

bool PR_Hook_Command(TZORVCommand Command, TZORVCommandRun Run) {
  HookOf(Command) = Run;
  return true;
}

TZORVCommandRun FN_Hooked_Command(TZORVCommand Command) { return HookOf(Command); }

// Automatic mode (no Sender, from the compile notifier) does nothing while the
// automatic close is off; the dialog is not even created.
void TZORVIDEx_New_Menu_Item::PR_OnClick_Close_DataSets(TObject* Sender) {
  if (Sender == nullptr && !v_Inst_ZORVIDEx->FCloseBeforeCompile) return;
  RunCommand(TZORVCommand::CloseDataSets, Sender);
}

void TZORVIDEx_New_Menu_Item::PR_OnClick_Rename_Comps(TObject* Sender) {
  RunCommand(TZORVCommand::RenameComps, Sender);
}

void TZORVIDEx_New_Menu_Item::PR_OnClick_CodeSnippets(TObject* Sender) {
  RunCommand(TZORVCommand::CodeSnippets, Sender);
}

void TZORVIDEx_New_Menu_Item::PR_OnClick_Config(TObject* Sender) { RunCommand(TZORVCommand::Config, Sender); }

void TZORVIDEx_New_Menu_Item::PR_OnClick_ResourceString(TObject* Sender) {
  RunCommand(TZORVCommand::ResourceString, Sender);
}

// The detached top item is destroyed here too, with the items under it, and so is a top
// item whose build failed before its insertion: nothing of the package stays in the
// IDE's menu, whose handlers would point into the unloaded package.
void TZORVIDEx_New_Menu_Item::RemoveMenuItems() {
  FreeAndNil(FTimer);
  if (FMenuBuilt) {
    FMainMenu->Items()->Remove(FMenuTop);
    FreeAndNil(FMenuCloseDataSets);
    FMenuBuilt = false;
  }
  // The other items go with the top item, which owns them.
  FreeAndNil(FMenuTop);
  for (const TZORVMenuCommand& command : ZORV_MENU_COMMANDS) this->*command.Field = nullptr;
  if (v_ID_Notifier != -1) {
    IPtr<IOTAServices> services = IntfCast<IOTAServices>(BorlandIDEServices);
    Assert(static_cast<bool>(services), "IOTAServices not available", "U_ZORV_Reg", 201);
    services->RemoveNotifier(v_ID_Notifier);
    v_ID_Notifier = -1;
  }
}

void Register() {
  IPtr<IOTAServices> services = IntfCast<IOTAServices>(BorlandIDEServices);
  Assert(static_cast<bool>(services), "IOTAServices not available", "U_ZORV_Reg", 63);
  IPtr<IOTAIDENotifier> notifier(New<TZORVIDEEvents>());
  v_ID_Notifier = services->AddNotifier(notifier);
  v_Inst_ZORVIDEx->StartTimer();
}

namespace {

// The package's code stays mapped after an unload, so a second load starts from here,
// not from the static initial values.
void StartStep() {
  v_ID_Notifier = -1;
  v_Inst_ZORVIDEx = New<TZORVIDEx_New_Menu_Item>();
  v_Diretorio_Package = FN_Diretorio_Package("ZORVIDEx_1.bpl");
  if (!v_Diretorio_Package.empty()) v_Diretorio_Package = ExtractFileDir(v_Diretorio_Package);
}

// The expert object goes even when the notifier could not be removed (the IDE's
// services are gone by then): nothing would ever release it afterwards.
void EndStep() {
  if (v_Inst_ZORVIDEx == nullptr) return;
  try {
    v_Inst_ZORVIDEx->RemoveMenuItems();
  } catch (...) {
    FreeAndNil(v_Inst_ZORVIDEx);
    throw;
  }
  FreeAndNil(v_Inst_ZORVIDEx);
}

[[maybe_unused]] const bool joined = JoinPackageUnit("U_ZORV_Reg", &StartStep, &EndStep);

}  // namespace
