#include "host/ide/modules.h"

#include <algorithm>
#include <set>

#include "host/ide/designed_form.h"
#include "host/ide/ide.h"
#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/text.h"
#include "rtl/typinfo.h"
#include "vcl/controls.h"
#include "vcl/dfm_binary.h"

namespace zorv {

// ---- TModule ------------------------------------------------------------------------

TModule::TModule(TIde* ide, std::string fileName, bool isProject)
    : fIde(ide), fFileName(std::move(fileName)), fIsProject(isProject) {}

TModule::~TModule() { Detach(); }

bool TModule::QueryInterface(const TGUID& iid, void** out) {
  if (!fIsProject && iid == IOTAProject::IID) {
    *out = nullptr;
    return false;
  }
  return QueryInterfaces<TModule, IOTAProject>(this, iid, out);
}

IPtr<IOTAEditor> TModule::GetModuleFileEditor(int index) {
  if (index < 0 || index >= GetModuleFileCount()) return {};
  return fEditors[index];
}

void TModule::AddEditor(TSourceEditor* editor) {
  fEditors.emplace_back(static_cast<IOTAEditor*>(editor));
  if (!fSource) fSource = editor;
}

void TModule::AddEditor(TFormEditor* editor) {
  fEditors.emplace_back(static_cast<IOTAFormEditor*>(editor));
  if (!fForm) fForm = editor;
}

bool TModule::Modified() const {
  return (fSource && fSource->GetModified()) || (fForm && fForm->GetModified());
}

bool TModule::Save(bool, bool) {
  if (IsClosed()) return false;
  // The unit follows its form: when the form file cannot be written, neither is the
  // unit, so the two on disk still match (a renamed field over a form naming the old
  // component would not open). The changes stay, to be saved again.
  if (fForm && !fForm->Save()) return false;
  return !fSource || fSource->Save();
}

bool TModule::Close() {
  if (IsClosed()) return false;
  fIde->Close(this);
  return true;
}

void TModule::Show() {
  if (fIde) fIde->Activate(this);
}

void TModule::Detach() {
  fIde = nullptr;
  if (fForm) fForm->Detach();
  if (fSource) fSource->Detach();
  fForm = nullptr;
  fSource = nullptr;
  fEditors.clear();
}

// ---- TSourceEditor ------------------------------------------------------------------

TSourceEditor::TSourceEditor(TModule* module, std::string fileName, std::string bytes)
    : fModule(module), fFileName(std::move(fileName)), fOnDisk(bytes), fUnit(std::move(bytes)) {}

IPtr<IOTAModule> TSourceEditor::GetModule() { return IPtr<IOTAModule>(static_cast<IOTAModule*>(fModule)); }

void TSourceEditor::Show() {
  if (fModule) fModule->Show();
}

bool TSourceEditor::Save() {
  if (fUnit.Text() == fOnDisk) {
    fMarked = false;
    return true;
  }
  try {
    WriteFileAtomically(fFileName, fUnit.Text());
  } catch (const Exception& e) {
    if (fModule && fModule->Ide()) fModule->Ide()->Message(e.Message());
    return false;
  }
  fOnDisk = fUnit.Text();
  fMarked = false;
  return true;
}

// ---- TFormEditor --------------------------------------------------------------------

TFormEditor::TFormEditor(TModule* module, std::unique_ptr<TDesignedForm> form)
    : fModule(module), fForm(std::move(form)) {}

TFormEditor::~TFormEditor() = default;

std::string TFormEditor::GetFileName() { return fForm ? fForm->FileName() : std::string(); }

IPtr<IOTAModule> TFormEditor::GetModule() { return IPtr<IOTAModule>(static_cast<IOTAModule*>(fModule)); }

bool TFormEditor::GetModified() {
  if (fMarked) return true;
  if (!fForm) return false;
  try {
    return fForm->Changed();
  } catch (const Exception&) {
    return true;  // a change that cannot be written: saving it reports why
  }
}

void TFormEditor::Show() {
  if (fModule) fModule->Show();
}

IPtr<IOTAComponent> TFormEditor::Handle(TComponent* component) {
  if (!component || !Contains(component)) return {};
  return IPtr<IOTAComponent>(static_cast<IOTAComponent*>(new TDesignComponent(this, component)));
}

IPtr<IOTAComponent> TFormEditor::GetRootComponent() { return fForm ? Handle(fForm->Root()) : nullptr; }

// Only the form's components: the form itself is the root component, never found by name.
IPtr<IOTAComponent> TFormEditor::FindComponent(const std::string& name) {
  if (!fForm || name.empty()) return {};
  return Handle(fForm->Root()->FindComponent(name));
}

TComponent* TFormEditor::GetRoot() { return fForm ? fForm->Root() : nullptr; }

TComponent* TFormEditor::GetComponent(const std::string& name) {
  if (!fForm || name.empty()) return nullptr;
  // The root's own components by name, then the form itself.
  TComponent* root = fForm->Root();
  if (TComponent* c = root->FindComponent(name)) return c;
  return SameIdent(root->Name(), name) ? root : nullptr;
}

std::vector<TComponent*> TFormEditor::LiveSelection() const {
  std::vector<TComponent*> live;
  for (TComponent* c : fSelection)
    if (Contains(c)) live.push_back(c);
  return live;
}

int TFormEditor::GetSelCount() { return static_cast<int>(LiveSelection().size()); }

IPtr<IOTAComponent> TFormEditor::GetSelComponent(int index) {
  std::vector<TComponent*> live = LiveSelection();
  if (index < 0 || index >= static_cast<int>(live.size())) return {};
  return Handle(live[index]);
}

IPtr<IDesigner> TFormEditor::GetFormDesigner() { return IPtr<IDesigner>(static_cast<IDesigner*>(this)); }

void TFormEditor::SelectComponent(TPersistent* instance) {
  auto* c = dynamic_cast<TComponent*>(instance);
  if (!c) {
    fSelection.clear();
    return;
  }
  Select(c, false);
}

int TFormEditor::GetSelectionCount() { return GetSelCount(); }

TPersistent* TFormEditor::GetSelection(int index) {
  std::vector<TComponent*> live = LiveSelection();
  if (index < 0 || index >= static_cast<int>(live.size())) return nullptr;
  return live[index];
}

bool TFormEditor::IsComponentNameFree(const std::string& name) {
  if (!fForm || !IsValidComponentName(name)) return false;
  TComponent* root = fForm->Root();
  return !root->FindComponent(name) && !SameIdent(root->Name(), name);
}

void TFormEditor::Select(TComponent* component, bool addToSelection) {
  if (!Contains(component)) return;
  if (!addToSelection) fSelection.clear();
  if (std::find(fSelection.begin(), fSelection.end(), component) == fSelection.end()) fSelection.push_back(component);
}

bool TFormEditor::Contains(const TComponent* component) const {
  if (!fForm) return false;
  // In a batch of renames the form's components are found once, not for each rename.
  if (const std::set<const TComponent*>* members = fModule && fModule->Ide() ? fModule->Ide()->RenameMembers(*fForm) : nullptr)
    return members->count(component) > 0;
  return fForm->Contains(component);
}

bool TFormEditor::Refuse(const std::string& reason) {
  if (fModule && fModule->Ide()) fModule->Ide()->Message(reason);
  return false;
}

namespace {

// The default name of a component's handler for an event: Button1 + OnClick → Button1Click.
std::string DefaultHandler(const std::string& component, const std::string& event) {
  std::string suffix = event.size() > 2 && (event[0] == 'O' || event[0] == 'o') && (event[1] == 'n' || event[1] == 'N')
                           ? event.substr(2)
                           : event;
  return component + suffix;
}

// Events of these components bound to a renamed handler name the new one.
void RenameHandlers(const std::vector<TComponent*>& components,
                    const std::vector<std::pair<std::string, std::string>>& handlers) {
  for (const auto& [from, to] : handlers)
    for (TComponent* c : components)
      for (const TPropInfo* p : c->ClassType()->AllProperties()) {
        if (p->Kind != TPropKind::Method || !p->GetMethod || !p->SetMethod) continue;
        if (!SameIdent(p->GetMethod(c).Name, from)) continue;
        TMethodRef ref;
        ref.Name = to;
        p->SetMethod(c, ref);
      }
}

// The same through the uses of the handlers found once, which follow the new names.
void RenameHandlers(TIde::THandlerUses& uses, const std::vector<std::pair<std::string, std::string>>& handlers) {
  for (const auto& [from, to] : handlers) {
    auto it = uses.find(UpperCase(from));
    if (it == uses.end()) continue;
    std::vector<std::pair<TComponent*, const TPropInfo*>> renamed = std::move(it->second);
    uses.erase(it);
    std::vector<std::pair<TComponent*, const TPropInfo*>>& now = uses[UpperCase(to)];
    for (const auto& [c, p] : renamed) {
      if (!SameIdent(p->GetMethod(c).Name, from)) continue;
      TMethodRef ref;
      ref.Name = to;
      p->SetMethod(c, ref);
      now.emplace_back(c, p);
    }
  }
}

// The components of the form that own an inherited component of that name (the form
// itself, when it inherits it; a frame placed on it), in the form's order: the scopes
// where a rename of that name on the ancestor or the frame's own form is followed.
std::vector<TComponent*> FollowingScopes(const TDesignedForm& form, const std::string& name) {
  std::vector<TComponent*> scopes;
  for (TComponent* inner : form.InheritedNamed(name))
    if (inner->Owner() && std::find(scopes.begin(), scopes.end(), inner->Owner()) == scopes.end())
      scopes.push_back(inner->Owner());
  if (scopes.size() < 2) return scopes;
  std::vector<TComponent*> ordered;
  for (TComponent* c : form.Components())
    if (std::find(scopes.begin(), scopes.end(), c) != scopes.end()) ordered.push_back(c);
  return ordered;
}

}  // namespace

std::string TFormEditor::RenameRefusal(TComponent* component, const std::string& newName,
                                       const std::function<TComponent*(const std::string&)>& holder,
                                       bool scanReferences) const {
  if (!fForm || !Contains(component)) return "The component is no longer on the form";
  const std::string oldName = component->Name();
  if (!IsValidComponentName(newName)) return "'" + newName + "' is not a valid component name";
  // A binary form holds names of up to 255 bytes: refused now, not when it is saved.
  if (fForm->IsBinary()) {
    try {
      WriteBinaryDfmName(newName);
    } catch (const EWriteError& e) {
      return e.Message();
    }
  }
  TComponent* root = fForm->Root();
  if (component == root) return "The form " + oldName + " is renamed with its unit, not in the designer";
  if (fForm->IsInherited(component)) return "Cannot rename " + oldName + ": it was introduced in an ancestor form";
  // The form file names its objects by their names: a child named like the form is the
  // form itself to every edit of the file, so its new name could not be written.
  if (SameIdent(oldName, root->Name()))
    return "Cannot rename " + oldName + ": the form itself is named " + root->Name() +
           ", and its form file cannot tell the two apart";
  if (newName == oldName) return {};
  // Unique among the components the form owns (a frame's inner components are the
  // frame's) and the form itself.
  TComponent* owner = component->Owner() ? component->Owner() : root;
  TComponent* taken = holder && owner == root ? holder(newName) : owner->FindComponent(newName);
  if ((taken && taken != component) || SameIdent(root->Name(), newName))
    return "A component named " + newName + " already exists";
  if (SameIdent(newName, oldName) || !scanReferences) return {};
  const std::vector<TComponent*>* keeping = fModule && fModule->Ide() ? fModule->Ide()->KeepingTexts(*fForm) : nullptr;
  return AmbiguousReference(fForm->KeptReferencesTo({component}, oldName, newName, GlobalFinder(fModule), keeping),
                            oldName);
}

TFindGlobalComponent TFormEditor::GlobalFinder(TModule* from) const {
  TIde* ide = fModule ? fModule->Ide() : nullptr;
  if (!ide || !from) return nullptr;
  const std::string file = from->GetFileName();
  return [ide, file](const std::string& module, const std::string& name) {
    return ide->FindGlobalComponent(module, name, file);
  };
}

std::string TFormEditor::AmbiguousReference(const TKeptScan& scan, const std::string& oldName) {
  if (scan.Ambiguous.empty()) return {};
  return "Cannot rename " + oldName + " safely: " + scan.Ambiguous.front() +
         " may be an enumeration value as well as a reference to it (a class catalogue that describes the "
         "property tells which)";
}

bool TFormEditor::Rename(TComponent* component, const std::string& newName) {
  // The references kept as text are looked at below, with the other forms'.
  if (std::string refused = RenameRefusal(component, newName, nullptr, false); !refused.empty())
    return Refuse(refused);
  const std::string oldName = component->Name();
  if (newName == oldName) return true;
  TComponent* root = fForm->Root();

  // Forms inheriting this one and frames of this class placed on other open forms have
  // the component too, as inherited: they follow the rename, so the name must be free there.
  struct TFollower {
    TFormEditor* Editor;
    TComponent* Scope;
    TComponent* Inner;
  };
  std::vector<TFollower> followers;
  TIde* ide = fModule ? fModule->Ide() : nullptr;
  // In a batch of renames, only the forms the rename can reach are looked at.
  const std::optional<TIde::TRenameReach> reach = ide ? ide->RenameReach(*fForm) : std::nullopt;
  if (ide)
    for (TModule* m : reach ? reach->Heirs : ide->Modules()) {
      if (m == fModule || !m->Form() || !m->Form()->Form()) continue;
      TDesignedForm* other = m->Form()->Form();
      for (TComponent* scope : FollowingScopes(*other, oldName)) {
        if (!scope->ClassType()->InheritsFrom(root->ClassType())) continue;
        TComponent* inner = scope->FindComponent(oldName);
        if (!inner || !other->IsInherited(inner)) continue;
        TComponent* taken = scope->FindComponent(newName);
        if ((taken && taken != inner) || (scope == other->Root() && SameIdent(scope->Name(), newName)))
          return Refuse("A component named " + newName + " already exists in " + scope->Name());
        followers.push_back({m->Form(), scope, inner});
      }
    }

  // The forms whose references kept as text, and whose ancestors' values, the rename may
  // change: this one, those of the followers, and the forms referring to any of them. Each
  // is looked at before anything changes: a value that may not be a reference refuses it.
  std::set<const TComponent*> targets = {component};
  for (const TFollower& f : followers) targets.insert(f.Inner);
  std::vector<TModule*> reached = {fModule};
  auto reach_ = [&](TModule* m) {
    if (m && m->Form() && m->Form()->Form() && std::find(reached.begin(), reached.end(), m) == reached.end())
      reached.push_back(m);
  };
  for (const TFollower& f : followers) reach_(f.Editor->Module());
  if (ide) {
    if (reach) {
      const size_t followed = reached.size();
      for (size_t i = 0; i < followed; ++i)
        if (auto more = i == 0 ? reach : ide->RenameReach(*reached[i]->Form()->Form()))
          for (TModule* m : more->Referrers)
            // "Form1.Button1" of another project's form names that project's Form1.
            if (ide->MayRefer(m->GetFileName(), reached[i])) reach_(m);
    } else {
      const size_t followed = reached.size();
      for (TModule* m : ide->Modules())
        for (size_t i = 0; i < followed; ++i)
          if (ide->MayRefer(m->GetFileName(), reached[i])) {
            reach_(m);
            break;
          }
    }
  }
  struct TReached {
    TDesignedForm* Form;
    TKeptScan Scan;
    TDesignedForm::TValuesBefore Before;
  };
  std::vector<TReached> texts;
  for (TModule* m : reached) {
    TDesignedForm* form = m == fModule ? fForm.get() : m->Form()->Form();
    TKeptScan scan =
        form->KeptReferencesTo(targets, oldName, newName, GlobalFinder(m), ide ? ide->KeepingTexts(*form) : nullptr);
    if (std::string refused = AmbiguousReference(scan, oldName); !refused.empty())
      return Refuse(m == fModule ? refused : refused + " in " + form->Root()->Name());
    TDesignedForm::TValuesBefore before = form->InheritedValuesMentioning(oldName);
    if (!scan.Renames.empty() || !before.empty()) texts.push_back({form, std::move(scan), std::move(before)});
  }

  TUnitSource* unit = fModule && fModule->Source() ? &fModule->Source()->Unit() : nullptr;
  const std::string formClass = root->ClassName();
  // The component's handlers that still carry their default names follow the new name.
  std::vector<std::pair<std::string, std::string>> handlers;
  for (const TPropInfo* p : component->ClassType()->AllProperties()) {
    if (p->Kind != TPropKind::Method || !p->GetMethod) continue;
    std::string handler = p->GetMethod(component).Name;
    if (handler.empty() || !SameIdent(handler, DefaultHandler(oldName, p->Name))) continue;
    std::string renamed = DefaultHandler(newName, p->Name);
    if (unit && unit->HasMethod(formClass, renamed)) continue;  // taken: the handler keeps its name
    if (std::none_of(handlers.begin(), handlers.end(), [&](const auto& h) { return SameIdent(h.first, handler); }))
      handlers.emplace_back(handler, renamed);
  }
  try {
    component->SetName(newName);
  } catch (const Exception& e) {
    return Refuse(e.Message());
  }
  if (unit) unit->RenameField(formClass, oldName, newName);
  if (TIde::THandlerUses* uses = ide ? ide->HandlerUses(*fForm) : nullptr)
    RenameHandlers(*uses, handlers);
  else
    RenameHandlers(fForm->Components(), handlers);
  if (unit)
    for (const auto& [from, to] : handlers) unit->RenameMethod(formClass, from, to);
  for (const TFollower& f : followers) {
    try {
      f.Inner->SetName(newName);
    } catch (const Exception&) {
      continue;
    }
    std::vector<TComponent*> scope = {f.Scope};
    for (int i = 0; i < f.Scope->ComponentCount(); ++i) scope.push_back(f.Scope->Components(i));
    RenameHandlers(scope, handlers);
    if (ide && !handlers.empty()) ide->HandlersChanged(*f.Editor->Form());
    std::vector<std::pair<std::string, std::string>> renamed = handlers;
    renamed.emplace_back(oldName, newName);
    f.Editor->Form()->AncestorRenamed(f.Scope, renamed);
    f.Editor->MarkModified();
  }
  // References kept as text follow, and the ancestors' values where they followed too.
  for (TReached& r : texts) {
    r.Form->ApplyKeptRenames(r.Scan.Renames);
    r.Form->AncestorValuesFollow(r.Before);
  }
  // Other open modules that refer to the component write the new name.
  for (size_t i = 1; i < reached.size(); ++i) {
    TDesignedForm* other = reached[i]->Form()->Form();
    const bool kept = std::any_of(texts.begin(), texts.end(), [&](const TReached& r) { return r.Form == other; });
    if (kept || other->RefersTo(component)) reached[i]->Form()->MarkModified();
  }
  MarkModified();
  return true;
}

bool TFormEditor::SetProperty(TComponent* component, const std::string& name, const Variant& value) {
  if (SameIdent(name, "Name")) return Rename(component, value.AsString());
  if (!fForm || !Contains(component)) return Refuse("The component is no longer on the form");
  const TPropInfo* info = GetPropInfo(component, name);
  if (!info) {
    // A property the form file gives that no class declares: kept and written as text.
    const TExtraProp* kept = component->FindExtraProp(name);
    if (!kept) return Refuse(component->ClassName() + " has no property " + name);
    component->SetExtraProp(kept->Name, Variant(KeptText(value)));
    if (fModule && fModule->Ide()) fModule->Ide()->ReferencesChanged();
    MarkModified();
    return true;
  }
  try {
    if (info->Kind == TPropKind::Object && !info->OwnedObject && info->SetObject) {
      std::string text = value.AsString();
      TComponent* target = nullptr;
      if (!text.empty() && !SameIdent(text, "nil")) {
        size_t dot = text.find('.');
        target = dot == std::string::npos    ? GetComponent(text)
                 : fModule && fModule->Ide() ? fModule->Ide()->FindGlobalComponent(
                                                   text.substr(0, dot), text.substr(dot + 1), fModule->GetFileName())
                                             : nullptr;
        if (!target) return Refuse("No component named " + text + " for " + component->Name() + "." + name);
      }
      // Also replaces a reference into a module not open, kept as its text until then.
      SetObjectProp(component, info->Name, target);
    } else if (info->Kind == TPropKind::Method && info->SetMethod) {
      // The handler's name is written into the form file as it is.
      std::string handler = value.AsString();
      if (!handler.empty() && !IsValidIdent(handler)) return Refuse("'" + handler + "' is not a valid method name");
      TMethodRef ref;
      ref.Name = handler;
      info->SetMethod(component, ref);
    } else {
      SetPropValue(component, name, value);
    }
  } catch (const Exception& e) {
    return Refuse(e.Message());
  }
  if (fModule && fModule->Ide()) fModule->Ide()->ReferencesChanged();
  MarkModified();
  return true;
}

bool TFormEditor::Save() {
  if (!fForm) return true;
  try {
    // Only a form that changed is written; an unchanged one keeps its file untouched.
    std::string bytes = fForm->Bytes();
    if (bytes != fForm->FileBytes()) {
      fForm->CheckReadsBack(bytes);
      WriteFileAtomically(fForm->FileName(), bytes);
      fForm->Saved(bytes);
    } else if (fMarked) {
      // Changed in the designer, yet the file would stay as it is: that holds only when
      // the file shows the change already (a name given back), never for a change the
      // edits could not write (a renamed component whose object was not found), which
      // a save must not report as done.
      fForm->CheckReadsBack(bytes);
    }
  } catch (const Exception& e) {
    return Refuse(e.Message());
  }
  fMarked = false;
  return true;
}

void TFormEditor::Detach() {
  fSelection.clear();
  fForm.reset();
  fModule = nullptr;
}

// ---- TDesignComponent ---------------------------------------------------------------

TDesignComponent::TDesignComponent(TFormEditor* editor, TComponent* component)
    : fHold(static_cast<IOTAFormEditor*>(editor)), fEditor(editor), fComponent(component) {}

TComponent* TDesignComponent::Live() const { return fEditor->Contains(fComponent) ? fComponent : nullptr; }

std::string TDesignComponent::GetComponentType() {
  TComponent* c = Live();
  return c ? c->ClassName() : std::string();
}

IPtr<IOTAComponent> TDesignComponent::GetParent() {
  TComponent* c = Live();
  if (!c) return {};
  if (auto* control = dynamic_cast<TControl*>(c); control && control->Parent()) return fEditor->Handle(control->Parent());
  return fEditor->Handle(c->Owner());
}

bool TDesignComponent::IsTControl() { return Is<TControl>(Live()); }

int TDesignComponent::GetPropCount() {
  TComponent* c = Live();
  return c ? static_cast<int>(c->ClassType()->AllProperties().size()) : 0;
}

std::string TDesignComponent::GetPropName(int index) {
  TComponent* c = Live();
  if (!c) return {};
  auto props = c->ClassType()->AllProperties();
  return index >= 0 && index < static_cast<int>(props.size()) ? props[index]->Name : std::string();
}

bool TDesignComponent::GetPropValueByName(const std::string& name, Variant& value) {
  TComponent* c = Live();
  const TPropInfo* info = c ? GetPropInfo(c, name) : nullptr;
  if (!info) {
    const TExtraProp* kept = c ? c->FindExtraProp(name) : nullptr;
    if (!kept) return false;
    value = KeptValue(*kept);
    return true;
  }
  try {
    if (info->Kind == TPropKind::Object && info->GetObject) {
      auto* target = dynamic_cast<TComponent*>(info->GetObject(c));
      value = target ? Variant(target->Name()) : Variant();
    } else if (info->Kind == TPropKind::Method && info->GetMethod) {
      value = Variant(info->GetMethod(c).Name);
    } else {
      value = GetPropValue(c, name, true);
    }
  } catch (const Exception&) {
    return false;
  }
  return true;
}

bool TDesignComponent::SetPropByName(const std::string& name, const Variant& value) {
  TComponent* c = Live();
  if (!c) {
    if (fEditor->Module() && fEditor->Module()->Ide())
      fEditor->Module()->Ide()->Message("The component is no longer on the form");
    return false;
  }
  return fEditor->SetProperty(c, name, value);
}

int TDesignComponent::GetComponentCount() {
  TComponent* c = Live();
  return c ? c->ComponentCount() : 0;
}

IPtr<IOTAComponent> TDesignComponent::GetComponent(int index) {
  TComponent* c = Live();
  if (!c || index < 0 || index >= c->ComponentCount()) return {};
  return fEditor->Handle(c->Components(index));
}

bool TDesignComponent::Select(bool addToSelection) {
  TComponent* c = Live();
  if (!c) return false;
  fEditor->Select(c, addToSelection);
  return true;
}

TComponent* TDesignComponent::GetComponent() { return Live(); }

}  // namespace zorv
