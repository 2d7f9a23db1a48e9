// The IDE's modules over the user's files: a project module (.dpr) with its source
// editor, a unit module (.pas) with its source editor and, when the unit has a form, its
// form editor (source first, form second). The form editor is also the form's designer
// and hands out the designer's handles on components (IOTAComponent).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/ide/kept_references.h"
#include "host/ide/pascal_source.h"
#include "toolsapi/toolsapi.h"

namespace zorv {

class TIde;
class TDesignedForm;
class TSourceEditor;
class TFormEditor;

class TModule : public TInterfacedObject, public IOTAProject {
public:
  // Unit modules do not answer for IOTAProject.
  bool QueryInterface(const TGUID& iid, void** out) override;
  int AddRef() override { return DoAddRef(); }
  int Release() override { return DoRelease(); }

  TModule(TIde* ide, std::string fileName, bool isProject);
  ~TModule() override;

  // IOTAModule
  std::string GetFileName() override { return fFileName; }
  int GetModuleFileCount() override { return static_cast<int>(fEditors.size()); }
  IPtr<IOTAEditor> GetModuleFileEditor(int index) override;
  bool Save(bool changeName, bool forceSave) override;
  bool Close() override;
  void Show() override;
  // IOTAProject
  std::vector<std::string> GetUnitFileNames() override { return fUnitFiles; }

  // ---- The host's side ----
  bool IsProject() const { return fIsProject; }
  bool IsClosed() const { return fIde == nullptr; }
  TIde* Ide() const { return fIde; }
  TSourceEditor* Source() const { return fSource; }
  TFormEditor* Form() const { return fForm; }
  bool Modified() const;
  // Editors in file order.
  void AddEditor(TSourceEditor* editor);
  void AddEditor(TFormEditor* editor);
  void SetUnitFiles(std::vector<std::string> files) { fUnitFiles = std::move(files); }
  // Drops the editors and the designed form; the IDE no longer lists the module.
  void Detach();

private:
  TIde* fIde;
  std::string fFileName;
  bool fIsProject;
  std::vector<IPtr<IOTAEditor>> fEditors;
  TSourceEditor* fSource = nullptr;
  TFormEditor* fForm = nullptr;
  std::vector<std::string> fUnitFiles;
};

// A source file: a unit (.pas) or a project (.dpr). Keeps the file's bytes as read and
// the text with the designer's edits.
class TSourceEditor : public TInterfacedObject, public IOTAEditor {
public:
  RTL_IMPLEMENT_IINTERFACE(TSourceEditor, IOTAEditor)
  TSourceEditor(TModule* module, std::string fileName, std::string bytes);

  std::string GetFileName() override { return fFileName; }
  IPtr<IOTAModule> GetModule() override;
  void MarkModified() override { fMarked = true; }
  bool GetModified() override { return fMarked || fUnit.Text() != fOnDisk; }
  void Show() override;

  TUnitSource& Unit() { return fUnit; }
  const std::string& Text() const { return fUnit.Text(); }
  // Writes the file when its text differs from the file's; false (with a message) when
  // it could not be written.
  bool Save();
  void Detach() { fModule = nullptr; }

private:
  TModule* fModule;
  std::string fFileName;
  std::string fOnDisk;
  TUnitSource fUnit;
  bool fMarked = false;
};

// The form editor and designer of a unit's form.
class TFormEditor : public TInterfacedObject, public IOTAFormEditor, public INTAFormEditor, public IDesigner {
public:
  RTL_IMPLEMENT_IINTERFACE(TFormEditor, IOTAFormEditor, INTAFormEditor, IDesigner)
  TFormEditor(TModule* module, std::unique_ptr<TDesignedForm> form);
  ~TFormEditor() override;

  // IOTAEditor
  std::string GetFileName() override;
  IPtr<IOTAModule> GetModule() override;
  void MarkModified() override { fMarked = true; }
  bool GetModified() override;
  void Show() override;
  // IOTAFormEditor
  IPtr<IOTAComponent> GetRootComponent() override;
  IPtr<IOTAComponent> FindComponent(const std::string& name) override;
  int GetSelCount() override;
  IPtr<IOTAComponent> GetSelComponent(int index) override;
  // INTAFormEditor
  IPtr<IDesigner> GetFormDesigner() override;
  // IDesigner
  void Modified() override { MarkModified(); }
  TComponent* GetRoot() override;
  TComponent* GetComponent(const std::string& name) override;
  void SelectComponent(TPersistent* instance) override;
  void ClearSelection() override { fSelection.clear(); }
  int GetSelectionCount() override;
  TPersistent* GetSelection(int index) override;
  bool IsComponentNameFree(const std::string& name) override;

  // ---- The host's side ----
  TDesignedForm* Form() const { return fForm.get(); }
  TModule* Module() const { return fModule; }
  // The handle on a component of this form (null gives empty).
  IPtr<IOTAComponent> Handle(TComponent* component);
  // Renames a component as the designer does; false with the reason as a designer
  // message when the name is refused (nothing changes then).
  bool Rename(TComponent* component, const std::string& newName);
  // Why the designer would refuse renaming the component on this form (empty when it
  // would not), the form's names held as holder tells (null: as they stand; a holder
  // gives the component that holds a name, null for a free one). Forms following this
  // one are not looked at. scanReferences false: the values kept as text that may not be
  // references are not looked at either (Rename looks at them on every form it reaches).
  std::string RenameRefusal(TComponent* component, const std::string& newName,
                            const std::function<TComponent*(const std::string&)>& holder = nullptr,
                            bool scanReferences = true) const;
  // Sets a published property as the designer does; false with a message when refused.
  bool SetProperty(TComponent* component, const std::string& name, const Variant& value);
  void Select(TComponent* component, bool addToSelection);
  // Whether the component is still on the form.
  bool Contains(const TComponent* component) const;
  // Writes the form file when it changed; false (with a message) when it cannot be.
  bool Save();
  void Detach();

private:
  bool Refuse(const std::string& reason);
  std::vector<TComponent*> LiveSelection() const;
  // Other open modules' components by module and name, as the IDE finds them for the
  // forms of the module from.
  TFindGlobalComponent GlobalFinder(TModule* from) const;
  // Why a rename is refused for a value the scan could not tell a reference (empty: none).
  static std::string AmbiguousReference(const TKeptScan& scan, const std::string& oldName);

  TModule* fModule;
  std::unique_ptr<TDesignedForm> fForm;
  std::vector<TComponent*> fSelection;
  bool fMarked = false;
};

// The designer's handle on one component of a designed form.
class TDesignComponent : public TInterfacedObject, public IOTAComponent, public INTAComponent {
public:
  RTL_IMPLEMENT_IINTERFACE(TDesignComponent, IOTAComponent, INTAComponent)
  TDesignComponent(TFormEditor* editor, TComponent* component);

  // IOTAComponent
  std::string GetComponentType() override;
  IPtr<IOTAComponent> GetParent() override;
  bool IsTControl() override;
  int GetPropCount() override;
  std::string GetPropName(int index) override;
  bool GetPropValueByName(const std::string& name, Variant& value) override;
  bool SetPropByName(const std::string& name, const Variant& value) override;
  int GetComponentCount() override;
  IPtr<IOTAComponent> GetComponent(int index) override;
  bool Select(bool addToSelection) override;
  // INTAComponent
  TComponent* GetComponent() override;

private:
  // The component while it is still on its form, else null.
  TComponent* Live() const;
  IPtr<IOTAFormEditor> fHold;  // keeps the editor alive as long as the handle
  TFormEditor* fEditor;
  TComponent* fComponent;
};

}  // namespace zorv
