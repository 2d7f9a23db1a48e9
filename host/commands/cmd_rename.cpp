// zorv rename PROJECT.dpr | FORM.dfm ...: the naming standard over whole projects. The
// naming dialog's own proposal pass runs on every form given, with the dialog's options;
// each proposal is printed, and applied through the designer unless the run only
// reports (--dry-run, --check).
#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>

#include "host/commands/form_batch.h"
#include "host/ide/package_loader.h"
#include "host/commands/cli.h"
#include "host/commands/commands.h"
#include "host/ide/designed_form.h"
#include "host/ide/form_qualifiers.h"
#include "host/ide/ide.h"
#include "host/ide/modules.h"
#include "host/ide/pascal_source.h"
#include "host/commands/package_routines.h"
#include "package/naming/naming_exports.h"
#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/paths.h"
#include "rtl/text.h"
#include "rtl/typinfo.h"

namespace fs = std::filesystem;

namespace zorv {

namespace {

// The naming rules of the loaded package (its exported routines) over one naming table.
class TNamingRules {
public:
  // False, with the reason in failure, when the package does not offer them or the
  // table cannot be read.
  bool Load(const TPackageLoader& loader, const std::string& table, std::string& failure) {
    if (!FindPackageRoutine(loader, "ZORVIDEx_LoadNamingIndex", fLoad) ||
        !FindPackageRoutine(loader, "ZORVIDEx_FreeNamingIndex", fFree) ||
        !FindPackageRoutine(loader, "ZORVIDEx_ProposeNames", fPropose)) {
      failure = PackageRoutinesMissing("propose names");
      return false;
    }
    std::string reason;
    fIndex = fLoad(table.c_str(), &reason);
    if (fIndex == nullptr) failure = table + ": not a naming table: " + reason;
    return fIndex != nullptr;
  }
  ~TNamingRules() {
    if (fIndex != nullptr) fFree(fIndex);
  }

  // The proposals for the components root owns, as the summary would list them.
  std::vector<TNamingProposal> Propose(TComponent* root, const TNamingOptions& options) const {
    std::vector<TNamingProposal> proposals;
    std::string failure;
    if (!fPropose(root, fIndex, &options, &proposals, &failure)) throw Exception(failure);
    return proposals;
  }

private:
  decltype(&ZORVIDEx_LoadNamingIndex) fLoad = nullptr;
  decltype(&ZORVIDEx_FreeNamingIndex) fFree = nullptr;
  decltype(&ZORVIDEx_ProposeNames) fPropose = nullptr;
  TNamingIndex* fIndex = nullptr;
};

// The handlers of a component's events, by event.
std::map<std::string, std::string> Handlers(TComponent* component) {
  std::map<std::string, std::string> handlers;
  for (const TPropInfo* p : component->ClassType()->AllProperties())
    if (p->Kind == TPropKind::Method && p->GetMethod) handlers[p->Name] = p->GetMethod(component).Name;
  return handlers;
}

// The default name of a handler: Button1 + OnClick → Button1Click.
std::string DefaultHandler(const std::string& component, const std::string& event) {
  return component + (event.size() > 2 && SameText(event.substr(0, 2), "On") ? event.substr(2) : event);
}

// Old → new names as a run of renames leaves them: a name renamed again keeps its
// first old name. The pairs are found by their new names (upper case), not by a scan.
class TComposedRenames {
public:
  void Compose(const std::string& from, const std::string& to) {
    size_t at = fList.size();
    if (auto it = fByNew.find(UpperCase(from)); it != fByNew.end()) {
      // The first pair that gave that name, as a scan from the start finds it.
      at = *it->second.begin();
      it->second.erase(it->second.begin());
      if (it->second.empty()) fByNew.erase(it);
      fList[at].second = to;
    } else {
      fList.emplace_back(from, to);
    }
    fByNew[UpperCase(to)].insert(at);
  }
  const std::vector<std::pair<std::string, std::string>>& List() const { return fList; }

private:
  std::vector<std::pair<std::string, std::string>> fList;
  std::map<std::string, std::set<size_t>> fByNew;
};

// The names a dry run has changed so far on one form, over the names as they stand.
class TNameOverlay {
public:
  explicit TNameOverlay(TComponent* root) : fRoot(root) {}
  TComponent* Holder(const std::string& name) const {
    auto it = fHeld.find(UpperCase(name));
    return it != fHeld.end() ? it->second : fRoot->FindComponent(name);
  }
  void Renamed(TComponent* component, const std::string& from, const std::string& to) {
    fHeld[UpperCase(from)] = nullptr;
    fHeld[UpperCase(to)] = component;
  }

private:
  TComponent* fRoot;
  std::map<std::string, TComponent*> fHeld;
};

// Components a dry run has renamed, by the class of their form: forms inheriting that
// class have them too, and follow the rename when it is applied.
using TRenamedInherited = std::vector<std::pair<TClass, std::string>>;

bool FollowsAncestor(const TRenamedInherited& renamed, TDesignedForm* form, TComponent* component) {
  if (!form->IsInherited(component)) return false;
  TClass cls = form->Root()->ClassType();
  return std::any_of(renamed.begin(), renamed.end(), [&](const auto& r) {
    return r.first != cls && cls->InheritsFrom(r.first) && SameIdent(r.second, component->Name());
  });
}

struct TFormResult {
  bool TracksCode = false;  // keep the names the code must follow (--code-references)
  int Proposals = 0;
  int Refused = 0;
  int Applied = 0;
  TComposedRenames Renames;  // applied (or, looking, accepted), old → new
};

// One proposal as the naming summary's OK applies a row: the component found by its name
// as it stands, renamed through the designer. Empty, or why the designer refused.
std::string ApplyProposal(TFormBatch& batch, TFormEditor* editor, const std::string& current,
                          const std::string& proposed, TFormResult& result) {
  IPtr<IOTAComponent> component = editor->FindComponent(current);
  if (!component) return "no component named " + current;
  TComponent* live = IntfCast<INTAComponent>(component)->GetComponent();
  std::map<std::string, std::string> before;
  if (result.TracksCode) before = Handlers(live);
  batch.CatchMessages(true);
  const bool renamed = component->SetPropByName("Name", Variant(proposed));
  batch.CatchMessages(false);
  std::vector<std::string> messages = batch.TakeMessages();
  if (!renamed) return messages.empty() ? "the designer refused it" : messages.back();
  ++result.Applied;
  if (!result.TracksCode) return {};
  result.Renames.Compose(current, proposed);
  // The handlers the designer renamed with it.
  for (const auto& [event, handler] : Handlers(live))
    if (!before[event].empty() && !SameIdent(before[event], handler)) result.Renames.Compose(before[event], handler);
  return {};
}

// The same without changing anything: what the designer would say, over the names the
// earlier proposals of the run would have given.
std::string TryProposal(TFormEditor* editor, TNameOverlay& overlay, const std::string& current,
                        const std::string& proposed, TRenamedInherited& renamedInherited, TFormResult& result) {
  TComponent* live = overlay.Holder(current);
  if (!live) return "no component named " + current;
  std::string refused = editor->RenameRefusal(live, proposed, [&](const std::string& n) { return overlay.Holder(n); });
  if (refused.empty() && !SameIdent(current, proposed)) {
    overlay.Renamed(live, current, proposed);
    renamedInherited.emplace_back(editor->Form()->Root()->ClassType(), current);
    if (result.TracksCode) {
      result.Renames.Compose(current, proposed);
      // Handlers with their default names follow the component.
      for (const auto& [event, handler] : Handlers(live))
        if (!handler.empty() && SameIdent(handler, DefaultHandler(current, event)))
          result.Renames.Compose(handler, DefaultHandler(proposed, event));
    }
  }
  return refused;
}

TFormResult RenameForm(TFormBatch& batch, TFormEditor* editor, const TNamingRules& rules, const TRenameRequest& request,
                       TRenamedInherited& renamedInherited) {
  TFormResult result;
  result.TracksCode = request.CodeReferences;
  const bool applies = !batch.OnlyLooking();
  TComponent* root = editor->Form()->Root();
  const std::vector<TNamingProposal> proposals = rules.Propose(root, request.Options);
  TNameOverlay overlay(root);
  for (const auto& [current, proposed] : proposals) {
    // Applied, the ancestor's rename would have reached this component before its form's turn.
    if (!applies)
      if (TComponent* c = overlay.Holder(current); c && FollowsAncestor(renamedInherited, editor->Form(), c)) continue;
    ++result.Proposals;
    const TComponent* subject = overlay.Holder(current);
    const std::string refused = applies ? ApplyProposal(batch, editor, current, proposed, result)
                                        : TryProposal(editor, overlay, current, proposed, renamedInherited, result);
    const std::string line = current + " -> " + proposed;
    TBatchDetail detail{current, subject ? subject->ClassName() : "", {{"current", current}, {"proposed", proposed}}};
    if (refused.empty()) {
      batch.Change(*editor, line, detail);
      continue;
    }
    ++result.Refused;
    detail.Members.emplace_back("refused", refused);
    // Looking, a refused proposal is still one the form needs; applied, it is left undone.
    if (applies)
      batch.Note(*editor, line + " (refused: " + refused + ")", detail);
    else
      batch.Change(*editor, line + " (refused: " + refused + ")", detail);
  }
  if (applies && result.Applied) editor->MarkModified();
  return result;
}

// Every component root owns, at any depth (a frame placed on a form owns its own).
void ForEachOwned(TComponent* root, const std::function<void(TComponent*)>& visit) {
  for (int i = 0; i < root->ComponentCount(); ++i) {
    visit(root->Components(i));
    ForEachOwned(root->Components(i), visit);
  }
}

// What the code of the batch's units is renamed by, found once for every form of the
// batch (each form's run would otherwise walk every form's components): the components
// that may stand for a form (of a form's class or one inheriting it: a placed frame), in
// the forms' order, the forms inheriting each class, and the forms of each module.
class TCodeScope {
public:
  explicit TCodeScope(TFormBatch& batch) : fForms(batch.Forms()) {
    std::set<TClass> formClasses;
    for (TFormEditor* form : fForms) formClasses.insert(form->Form()->Root()->ClassType());
    for (TFormEditor* form : fForms) {
      TComponent* root = form->Form()->Root();
      fByModule[form->Module()].push_back(form);
      // Each form under every class it inherits from (its own excepted), in the forms' order.
      for (TClass c = root->ClassType()->ClassParent(); c; c = c->ClassParent()) fHeirs[c].push_back(root);
      ForEachOwned(root, [&](TComponent* c) {
        for (TClass k = c->ClassType(); k; k = k->ClassParent())
          if (formClasses.count(k)) {
            fFormTyped.push_back(c);
            break;
          }
      });
    }
  }

  // What stands for the form in the code of the batch's units: its variable, its class and
  // the classes of the batch's forms inheriting it, and the components of the batch's
  // forms that are one (a frame placed on a form).
  TFormQualifiers QualifiersOf(TComponent* root) const {
    TFormQualifiers form;
    form.Variable = root->Name();
    form.Classes.push_back(root->ClassName());
    TClass cls = root->ClassType();
    if (auto heirs = fHeirs.find(cls); heirs != fHeirs.end())
      for (TComponent* other : heirs->second)
        if (other != root) form.Classes.push_back(other->ClassName());
    for (TComponent* c : fFormTyped)
      if (c->ClassType()->InheritsFrom(cls)) form.Holders.push_back(c->Name());
    return form;
  }

  // The class whose methods name the form's components unqualified in module: the form's
  // own, or a form's class inheriting it (its inherited components). Empty for other units.
  std::string OwnClassIn(TFormEditor* editor, TModule* module) const {
    TComponent* root = editor->Form()->Root();
    if (module == editor->Module()) return root->ClassName();
    if (auto forms = fByModule.find(module); forms != fByModule.end())
      for (TFormEditor* other : forms->second)
        if (other->Form()->Root()->ClassType()->InheritsFrom(root->ClassType()))
          return other->Form()->Root()->ClassName();
    return {};
  }

private:
  std::vector<TFormEditor*> fForms;
  std::map<TClass, std::vector<TComponent*>> fHeirs;
  std::map<TModule*, std::vector<TFormEditor*>> fByModule;
  std::vector<TComponent*> fFormTyped;
};

// The references to the renamed components in code: the form's own unit and the units of
// the forms inheriting it, and `Form.Name` in every other open unit and the project,
// where Form is what stands for the form (TCodeScope::QualifiersOf).
void RenameCode(TFormBatch& batch, const TCodeScope& scope, TFormEditor* editor,
                const std::vector<std::pair<std::string, std::string>>& renames) {
  if (renames.empty()) return;
  const TFormQualifiers form = scope.QualifiersOf(editor->Form()->Root());
  // Another unit names the components only after one of these (a declaration of a
  // variable of the class, a cast to it, the variable, a frame's name).
  std::vector<std::string> qualifiers = form.Classes;
  qualifiers.insert(qualifiers.end(), form.Holders.begin(), form.Holders.end());
  qualifiers.push_back(form.Variable);
  for (TModule* module : batch.Ide().Modules()) {
    if (!module->Source()) continue;
    const std::string ownClass = scope.OwnClassIn(editor, module);
    TUnitSource& unit = module->Source()->Unit();
    if (ownClass.empty() && !unit.MentionsAny(qualifiers)) continue;
    for (const auto& line : unit.RenameReferences(ownClass, form, renames, !batch.OnlyLooking(), ownClass.empty()))
      batch.CodeChange(module->Source()->GetFileName(), line.Line, Trim(line.Before) + "  ->  " + Trim(line.After),
                       {{"before", Trim(line.Before)}, {"after", Trim(line.After)}});
  }
}

// The folder of the package's tables: the known package's folder when its file is there
// (the last one listed, as the package finds itself), else the host's own.
std::string PackageDirectory() {
  std::string package;
  try {
    for (const TKnownPackage& known : ReadKnownPackages()) {
      const std::string path = LocalPath(known.Path);
      std::error_code ec;
      if (SameIdent(fs::path(path).filename().string(), kDefaultPackageFile) && fs::is_regular_file(path, ec))
        package = path;
    }
  } catch (const Exception&) {
    // An unreadable registry leaves the host's own package.
  }
  if (package.empty()) return HostDirectory();
  return fs::path(package).parent_path().string();
}

bool IsForm(TFormEditor* editor, const std::string& name) {
  const std::string unit = fs::path(editor->Module()->GetFileName()).stem().string();
  return SameIdent(editor->Form()->Root()->Name(), name) || SameIdent(unit, name);
}

// The forms asked for (all when none is named), each after the forms it inherits from,
// so that what their run changes has reached it (an inherited component follows its
// ancestor's rename). A name no form answers to is a failure. Each form comes with the
// form whose turn placed it (itself, or the first heir of an ancestor placed before it).
std::vector<std::pair<TFormEditor*, TFormEditor*>> ChosenForms(TFormBatch& batch, const std::vector<std::string>& names) {
  std::vector<TFormEditor*> forms;
  for (TFormEditor* form : batch.Forms())
    if (names.empty() || std::any_of(names.begin(), names.end(), [&](const auto& n) { return IsForm(form, n); }))
      forms.push_back(form);
  for (const std::string& name : names)
    if (std::none_of(forms.begin(), forms.end(), [&](TFormEditor* f) { return IsForm(f, name); }))
      batch.Failure("no form named " + name + " among the files given");
  std::vector<std::pair<TFormEditor*, TFormEditor*>> ordered;
  std::function<void(TFormEditor*, TFormEditor*)> place = [&](TFormEditor* form, TFormEditor* turn) {
    if (std::any_of(ordered.begin(), ordered.end(), [&](const auto& o) { return o.first == form; })) return;
    TClass cls = form->Form()->Root()->ClassType();
    for (TFormEditor* other : forms) {
      TClass ancestor = other->Form()->Root()->ClassType();
      if (other != form && ancestor != cls && cls->InheritsFrom(ancestor)) place(other, turn);
    }
    ordered.emplace_back(form, turn);
  };
  for (TFormEditor* form : forms) place(form, form);
  return ordered;
}

}  // namespace

int RenameComponents(const TRenameRequest& request, std::ostream& out, std::ostream& err) {
  const std::string table = request.NamingTable.empty() ? (fs::path(PackageDirectory()) / "ZORVIDEx_Nom.xml").string()
                                                        : request.NamingTable;
  if (std::string reason = FileUnreadableReason(table); !reason.empty()) {
    err << "zorv: " << table << ": " << reason << "\n";
    return 2;
  }
  TFormBatch batch(request.Batch, out, err);
  TPackageLoaderEvents events;
  events.Failure = [&err](const std::string& m) { err << "zorv: " << m << "\n"; };
  TPackageLoader loader(events);  // unloaded before the batch's IDE session ends
  loader.StartUp();
  // The naming table is read as the naming dialog opens it; the batch never writes it back.
  TNamingRules rules;
  if (std::string failure; !rules.Load(loader, table, failure)) {
    err << "zorv: " << failure << "\n";
    return 2;
  }
  // The units naming a form's components go with it when the code follows; the forms
  // asked for by name are worked on together.
  TJobsOptions grouping;
  grouping.CodeReferences = request.CodeReferences;
  grouping.Together = !request.FormNames.empty();
  batch.Open(request.Files, grouping);
  TRenamedInherited renamedInherited;
  {
    // Only renames until the batch ends: which forms each one reaches is found once.
    TIde::TRenameBatch renames(batch.Ide());
    const TCodeScope scope(batch);
    for (const auto& [editor, turn] : ChosenForms(batch, request.FormNames)) {
      batch.Begin(*editor, turn);
      TFormResult result = RenameForm(batch, editor, rules, request, renamedInherited);
      if (request.CodeReferences) RenameCode(batch, scope, editor, result.Renames.List());
      batch.Refused(result.Refused);
    }
  }
  const int code = batch.Finish();
  // Applied, yet a component refused its name: the form does not follow the standard.
  if (code == 0 && batch.RefusedCount() && !batch.OnlyLooking()) return 1;
  return code;
}

namespace {

[[maybe_unused]] const bool registered = RegisterCommand(
    {"rename", "Rename the components of forms to the naming standard, as the naming dialog does",
     [](CLI::App& app) {
       auto request = std::make_shared<TRenameRequest>();
       auto save = std::make_shared<bool>(false);
       auto focusLabels = std::make_shared<bool>(false);
       auto noDataFields = std::make_shared<bool>(false);
       app.add_option("files", request->Files, "A project (.dpr, .lpi, .lpr), or units (.pas, .pp) or forms (.dfm, .lfm)")->required();
       app.add_option("--form", request->FormNames, "Only this form (its name or its unit's; repeatable)");
       app.add_flag("--focus-labels", *focusLabels, "Name a label after the control it gives focus to");
       app.add_flag("--no-data-fields", *noDataFields, "Do not name data controls after their data fields");
       app.add_option("--naming-table", request->NamingTable, "The naming table (default: the package's ZORVIDEx_Nom.xml)");
       auto* dry = app.add_flag("--dry-run", request->Batch.DryRun, "Only print the proposals");
       auto* check = app.add_flag("--check", request->Batch.Check, "Only print the proposals; exit 1 when there is any")
                         ->excludes(dry);
       // Saving what only looks would be asked for and silently not done.
       app.add_flag("--save", *save, "Save the changed units and forms")->excludes(dry)->excludes(check);
       app.add_flag("--code-references", request->CodeReferences,
                    "Also rename the references to renamed components in the units' code");
       app.add_option("--catalogue", request->Batch.Catalogues, "A class catalogue file of your own (repeatable)");
       AddCodePageOption(app);
       AddFormatOption(app, request->Batch.Format);
       AddJobsOption(app, request->Batch.Jobs);
       AddDetails(app,
                  "Prints one line per proposal, FILE: CURRENT -> PROPOSED, in the order the naming dialog's summary lists\n"
                  "them, then a count; a name the designer refuses is marked (refused: REASON) and not applied.\n"
                  "Exit codes: 0 done or nothing to do; 1 --check found proposals, or a rename was refused; 2 an error.");
       return [=] {
         request->Options.FocusLabels = *focusLabels;
         request->Options.DataFields = !*noDataFields;
         request->Batch.Save = *save;
         return RenameComponents(*request, std::cout, std::cerr);
       };
     },
     "zorv rename examples/Project1.dpr --dry-run   # the renames the naming standard proposes"});

}  // namespace

}  // namespace zorv
