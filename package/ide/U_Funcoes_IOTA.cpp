#include "package/ide/U_Funcoes_IOTA.h"

namespace {

// Every file editor in index order; the first that is a form editor wins. A file editor
// that is not one (a unit's source) is skipped: that query never fails.
IPtr<IOTAFormEditor> FirstFormEditor(const IPtr<IOTAModule>& module) {
  int count = module->GetModuleFileCount();
  for (int i = 0; i < count; ++i) {
    IPtr<IOTAFormEditor> formEditor = Supports<IOTAFormEditor>(module->GetModuleFileEditor(i));
    if (formEditor) return formEditor;
  }
  return {};
}

}  // namespace

IPtr<IOTAFormEditor> GetActiveFormEditor() {
  IPtr<IOTAFormEditor> result;
  // Without an IDE there is no active module (the cast of an empty reference is empty).
  IPtr<IOTAModuleServices> moduleServices = IntfCast<IOTAModuleServices>(BorlandIDEServices);
  if (!moduleServices) return result;
  IPtr<IOTAModule> module = moduleServices->CurrentModule();
  if (!module) return result;
  return FirstFormEditor(module);
}

IPtr<IOTAFormEditor> GetFormEditorFromModule(const IPtr<IOTAModule>& Module) {
  if (!Module) return {};
  return FirstFormEditor(Module);
}

TComponent* GetTComponent(const IPtr<IOTAComponent>& Component) {
  if (!Component) return nullptr;
  return IntfCast<INTAComponent>(Component)->GetComponent();
}

TComponent* FN_Seleciona_Componente(const std::string& Nome) {
  IPtr<IOTAFormEditor> formEditor = GetActiveFormEditor();
  if (!formEditor) return nullptr;
  IPtr<IOTAComponent> component = formEditor->FindComponent(Nome);
  if (!component) return nullptr;
  component->Select(false);
  return IntfCast<INTAComponent>(component)->GetComponent();
}

IPtr<IDesigner> GetActiveFormDesigner() {
  IPtr<IOTAFormEditor> formEditor = GetActiveFormEditor();
  if (!formEditor) return {};
  return IntfCast<INTAFormEditor>(formEditor)->GetFormDesigner();
}
