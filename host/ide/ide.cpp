/*
 * Opens Delphi and Lazarus projects, units and forms as modules, and keeps the tables over them
 * (by file, by listed unit, by rename reach) in step as they open and close. Open picks the path
 * by extension; OpenProject and OpenUnit build a module with its editors and pass it to Adopt,
 * which enters it in the tables. Close takes it out again, unlinks the forms that refer to it and
 * detaches it last. fModules holds the references and fModuleList the same modules at the same
 * indexes, so the two have to change together. Compile notifications, keyboard bindings and the
 * session that publishes the IDE complete it.
 */
#include "host/ide/ide.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "host/ide/class_catalogue.h"
#include "host/ide/designed_form.h"
#include "host/ide/form_classes.h"
#include "host/ide/kept_references.h"
#include "host/ide/modules.h"
#include "host/ide/pascal_source.h"
#include "host/ide/project_files.h"
#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/paths.h"
#include "rtl/text.h"
#include "vcl/code_pages.h"
#include "vcl/dfm_encoding.h"

namespace fs = std::filesystem;

namespace zorv {

namespace {

// Set by a session as it starts; a session that ends clears it only when it is still the one named
// here.
TIdeSession* gActiveSession = nullptr;

// Gives the key used by fByFullName and fProjectsByUnit. It works on the text of the path:
// "/w/a/../b.pas" and "/w/b.pas" give one key, while symbolic links are not followed. A relative
// name depends on the current directory, and when no absolute path can be made the name as given
// is normalized instead.
std::string FullName(const std::string& fileName) {
  std::error_code ec;
  fs::path p = fs::absolute(fs::path(LocalPath(fileName)), ec);
  return (ec ? fs::path(fileName) : p).lexically_normal().string();
}

bool SameFile(const std::string& a, const std::string& b) { return FullName(a) == FullName(b); }

using TFormsByRoot = std::map<const TComponent*, const TDesignedForm*>;

// The designed forms of the modules, by their roots.
TFormsByRoot FormsByRoot(const std::vector<TModule*>& modules) {
  // Modules without a form, or whose form has no root, are left out, so a reference into them
  // counts as pointing at no form.
  TFormsByRoot forms;
  for (TModule* m : modules)
    if (m->Form() && m->Form()->Form() && m->Form()->Form()->Root())
      forms.emplace(m->Form()->Form()->Root(), m->Form()->Form());
  return forms;
}

// The form whose root owns, directly or through its owners, what c's reference property p
// points at; null when it points at nothing on one of the forms.
const TDesignedForm* FormReferredTo(TComponent* c, const TPropInfo* p, const TFormsByRoot& forms) {
  // Climbs from the target through its owners until one is a known root. A property pointing at
  // dsCustomers, owned by the root DM, misses on dsCustomers itself and finds DM's form one step
  // up.
  const TComponent* target = nullptr;
  // A getter that raises leaves target null, so the property counts as referring to nothing and
  // the walk over the other components goes on.
  try {
    target = dynamic_cast<const TComponent*>(p->GetObject(c));
  } catch (const Exception&) {
  }
  for (const TComponent* o = target; o; o = o->Owner())
    if (auto at = forms.find(o); at != forms.end()) return at->second;
  return nullptr;
}

}  // namespace

// ---- Key bindings -----------------------------------------------------------------

namespace {

class TKeyBindingServices : public TInterfacedObject, public IOTAKeyBindingServices {
public:
  // Lives for one BindKeyboard call: fInto refers to the vector of the caller, AddKeyboardBinding,
  // and is valid only as long as that vector.
  RTL_IMPLEMENT_IINTERFACE(TKeyBindingServices, IOTAKeyBindingServices)
  explicit TKeyBindingServices(std::vector<TKeyBinding>& into) : fInto(into) {}
  void AddKeyBinding(const std::vector<TOTAShortCut>& keys, const TKeyBindingProc& keyProc, void*, int flags,
                     const std::string&, const std::string& menuItemName) override {
    // Two shortcuts in one call become two entries with the same procedure, menu item and flags.
    // The context pointer and the unnamed string are not kept.
    for (TOTAShortCut key : keys) fInto.push_back({key, menuItemName, keyProc, flags});
  }

private:
  std::vector<TKeyBinding>& fInto;
};

}  // namespace

// ---- TIde -------------------------------------------------------------------------

TIde::TIde(TIdeOptions options) : fOptions(std::move(options)) {
  TClassCatalogue::InstallStandard();
  for (const std::string& file : fOptions.CatalogueFiles) TClassCatalogue::InstallUserFile(file);
  fClasses = std::make_unique<TFormClasses>(this);
  BuildMainMenu();
}

// What a batch of renames finds once over the open forms.
struct TIde::TRenameIndex {
  // Fills the first four tables in one pass over the open forms. The three below them stay empty
  // until RenameMembers, KeepingTexts or HandlerUses asks for a form.
  explicit TRenameIndex(const std::vector<TModule*>& modules);
  std::vector<TModule*> Heirs;
  std::map<const TDesignedForm*, std::set<TModule*>> Referrers;  // by the form referred to
  std::map<std::string, std::set<TModule*>> TextReferrers;       // by the module's name, upper case
  std::map<const TModule*, size_t> Order;                        // as opened
  // Found when a rename first asks for them.
  std::map<const TDesignedForm*, std::vector<TComponent*>> Keeping;
  // Pointers into these maps are handed to callers. Adding an entry for another form does not move
  // the existing ones, but resetting the index frees them all.
  std::map<const TDesignedForm*, std::set<const TComponent*>> Members;
  std::map<const TDesignedForm*, THandlerUses> Handlers;
};

TIde::TRenameIndex::TRenameIndex(const std::vector<TModule*>& modules) {
  // Needed before the pass starts, since a form may refer to one opened after it.
  const TFormsByRoot forms = FormsByRoot(modules);
  // Each class's reference properties, as TDesignedForm::RefersTo reads them.
  std::map<TClass, std::vector<const TPropInfo*>> references;
  // Filters a class's properties once however many components have that class. The reference
  // returned stays good while further classes are added, because a std::map does not move its
  // elements.
  auto referencesOf = [&](TClass cls) -> const std::vector<const TPropInfo*>& {
    auto known = references.find(cls);
    if (known != references.end()) return known->second;
    std::vector<const TPropInfo*> props;
    for (const TPropInfo* p : cls->AllProperties())
      if (p->Kind == TPropKind::Object && !p->OwnedObject && p->GetObject) props.push_back(p);
    return references.emplace(cls, std::move(props)).first->second;
  };
  for (TModule* m : modules) {
    // The size is read before the insertion, so the modules get 0, 1, 2 and so on. Modules without
    // a form are numbered too, which keeps the numbers equal to the positions in the list.
    Order.emplace(m, Order.size());
    if (!m->Form() || !m->Form()->Form()) continue;
    const TDesignedForm* form = m->Form()->Form();
    if (form->HasInherited()) Heirs.push_back(m);
    for (const std::string& module : form->TextReferenceModules()) TextReferrers[module].insert(m);
    // References within the same form are left out here; only those that cross to another form
    // make its module a referrer.
    for (TComponent* c : form->Components())
      for (const TPropInfo* p : referencesOf(c->ClassType()))
        if (const TDesignedForm* to = FormReferredTo(c, p, forms); to && to != form) Referrers[to].insert(m);
  }
}

// Batches may nest: the count goes up here and the index goes only when the last batch ends, so an
// inner batch does not throw away what the outer one found.
TIde::TRenameBatch::TRenameBatch(TIde& ide) : fIde(ide) { ++fIde.fRenameBatches; }

TIde::TRenameBatch::~TRenameBatch() {
  if (--fIde.fRenameBatches == 0) fIde.fRenameIndex.reset();
}

// Also ends the life of whatever RenameMembers, KeepingTexts and HandlerUses returned; callers
// have to ask again. The next request within a batch builds a new index from the modules then
// open.
void TIde::ReferencesChanged() { fRenameIndex.reset(); }

const std::set<const TComponent*>* TIde::RenameMembers(const TDesignedForm& form) {
  if (!fRenameBatches) return nullptr;
  if (!fRenameIndex) fRenameIndex = std::make_unique<TRenameIndex>(fModuleList);
  // The entry is made even for a form without components, so an empty answer is remembered as well
  // and the form is not walked again.
  auto [it, added] = fRenameIndex->Members.try_emplace(&form);
  if (added)
    for (TComponent* c : form.Components()) it->second.insert(c);
  return &it->second;
}

const std::vector<TComponent*>* TIde::KeepingTexts(const TDesignedForm& form) {
  if (!fRenameBatches) return nullptr;
  if (!fRenameIndex) fRenameIndex = std::make_unique<TRenameIndex>(fModuleList);
  // Only the components that pass KeepsTexts are listed, so a rename can visit these few in place
  // of the whole form.
  auto [it, added] = fRenameIndex->Keeping.try_emplace(&form);
  if (added)
    for (TComponent* c : form.Components())
      if (KeepsTexts(c)) it->second.push_back(c);
  return &it->second;
}

// Groups the uses by handler: two buttons whose OnClick is SaveClick give one key, SAVECLICK, with
// two pairs of component and property. The caller gets the table itself, not a copy, and may
// change it.
TIde::THandlerUses* TIde::HandlerUses(const TDesignedForm& form) {
  if (!fRenameBatches) return nullptr;
  if (!fRenameIndex) fRenameIndex = std::make_unique<TRenameIndex>(fModuleList);
  auto [it, added] = fRenameIndex->Handlers.try_emplace(&form);
  if (added)
    for (TComponent* c : form.Components())
      for (const TPropInfo* p : c->ClassType()->AllProperties()) {
        // A property has to be both readable and writable to be listed, as a rename reads the old
        // handler name and sets the new one.
        if (p->Kind != TPropKind::Method || !p->GetMethod || !p->SetMethod) continue;
        // Unassigned events have an empty name and are skipped. Pascal names ignore case, so the
        // key is in upper case and SaveClick and saveclick fall together.
        if (std::string handler = p->GetMethod(c).Name; !handler.empty())
          it->second[UpperCase(handler)].emplace_back(c, p);
      }
  return &it->second;
}

// Drops the uses of this form alone; those of other forms and the rest of the index stay. A
// pointer got earlier from HandlerUses for this form is no longer valid.
void TIde::HandlersChanged(const TDesignedForm& form) {
  if (fRenameIndex) fRenameIndex->Handlers.erase(&form);
}

std::optional<TIde::TRenameReach> TIde::RenameReach(const TDesignedForm& form) {
  // A form without a root has no module name to look up, so it gets the same answer as outside a
  // batch: the caller has to reckon with every open module.
  if (!fRenameBatches || !form.Root()) return std::nullopt;
  if (!fRenameIndex) fRenameIndex = std::make_unique<TRenameIndex>(fModuleList);
  const TRenameIndex& index = *fRenameIndex;
  TRenameReach reach;
  reach.Heirs = index.Heirs;
  // Joins the modules that refer by property with those that refer by text; a module that does
  // both comes out once.
  std::set<TModule*> referrers;
  if (auto it = index.Referrers.find(&form); it != index.Referrers.end()) referrers = it->second;
  if (auto it = index.TextReferrers.find(UpperCase(form.Root()->Name())); it != index.TextReferrers.end())
    referrers.insert(it->second.begin(), it->second.end());
  reach.Referrers.assign(referrers.begin(), referrers.end());
  // The set is ordered by address, which differs from run to run; sorting by Order makes the
  // result repeatable. The lookup with at cannot fail, since the index numbers a module before it
  // enters it as a referrer.
  std::sort(reach.Referrers.begin(), reach.Referrers.end(),
            [&](TModule* a, TModule* b) { return index.Order.at(a) < index.Order.at(b); });
  return reach;
}

TIde::~TIde() {
  Shutdown();
  // After Shutdown, which closes the modules and with them the forms made of these
  // classes; before the IDE's other members go.
  fClasses.reset();
}

void TIde::Shutdown() {
  // Reached from both the session's end and the destructor; the second call does nothing.
  if (fShutDown) return;
  // Set before the modules close, so that an Open called while they are closing is refused rather
  // than adding to the list being emptied.
  fShutDown = true;
  CloseAll();
  fNotifiers.clear();
  fKeyboardBindings.clear();
  fKeyBindings.clear();
  DestroyMainMenu();
}

int TIde::AddNotifier(const IPtr<IOTAIDENotifier>& notifier) {
  if (!notifier) return -1;
  // The index is a ticket, not a position, and is not given out twice: after adding 0, 1 and 2 and
  // removing 1, number 2 still names its notifier and the next one added gets 3.
  int index = fNextNotifier++;
  fNotifiers.emplace_back(index, notifier);
  return index;
}

void TIde::RemoveNotifier(int index) {
  auto it = std::find_if(fNotifiers.begin(), fNotifiers.end(), [&](const auto& n) { return n.first == index; });
  // An unknown index, or one already removed, is ignored.
  if (it == fNotifiers.end()) return;
  IPtr<IOTAIDENotifier> leaving = std::move(it->second);  // released after the list is consistent
  fNotifiers.erase(it);
}

std::string TIde::GetBaseRegistryKey() { return "Software\\Borland\\Delphi\\6.0"; }

TMainMenu* TIde::GetMainMenu() { return fMainMenu; }

IPtr<IOTAModule> TIde::CurrentModule() { return IPtr<IOTAModule>(static_cast<IOTAModule*>(fCurrent)); }

int TIde::GetModuleCount() { return static_cast<int>(fModuleList.size()); }

IPtr<IOTAModule> TIde::GetModule(int index) {
  if (index < 0 || index >= GetModuleCount()) return {};
  return fModules[index];
}

IPtr<IOTAModule> TIde::FindModule(const std::string& fileName) {
  return IPtr<IOTAModule>(static_cast<IOTAModule*>(Find(fileName)));
}

IPtr<IOTAProject> TIde::GetActiveProject() {
  return IPtr<IOTAProject>(static_cast<IOTAProject*>(fProject));
}

bool TIde::SaveAll() {
  bool ok = true;
  // Walks a copy, so the loop does not depend on fModuleList staying as it is while modules save.
  std::vector<TModule*> modules = fModuleList;
  // Save stands to the left of the && so that it runs for every module, even after one has failed;
  // the result is false if one or more failed.
  for (TModule* m : modules) ok = m->Save(false, true) && ok;
  return ok;
}

int TIde::AddKeyboardBinding(const IPtr<IOTAKeyboardBinding>& binding) {
  if (!binding) return -1;
  int index = fNextKeyboardBinding++;
  fKeyboardBindings.emplace_back(index, binding);
  // Gathered apart first, so that the number of keys this binding added is known when their owners
  // are recorded.
  std::vector<TKeyBinding> added;
  binding->BindKeyboard(IPtr<IOTAKeyBindingServices>(new TKeyBindingServices(added)));
  // fKeyBindingOwners runs parallel to fKeyBindings, entry for entry. A binding with index 2 that
  // adds three keys appends 2, 2, 2 here and the three keys below.
  fKeyBindingOwners.insert(fKeyBindingOwners.end(), added.size(), index);
  fKeyBindings.insert(fKeyBindings.end(), added.begin(), added.end());
  return index;
}

void TIde::RemoveKeyboardBinding(int index) {
  // Goes from the end so that an erasure shifts only entries already looked at. With owners 0, 1,
  // 1, 0, removing binding 1 erases position 2, then 1, and leaves 0, 0. Both vectors lose the
  // same position to stay parallel.
  for (size_t i = fKeyBindings.size(); i-- > 0;)
    if (fKeyBindingOwners[i] == index) {
      fKeyBindings.erase(fKeyBindings.begin() + static_cast<long>(i));
      fKeyBindingOwners.erase(fKeyBindingOwners.begin() + static_cast<long>(i));
    }
  std::erase_if(fKeyboardBindings, [&](const auto& b) { return b.first == index; });
}

void TIde::Message(const std::string& text) {
  fMessages.push_back(text);
  if (fOptions.OnMessage) fOptions.OnMessage(text);
}

TModule* TIde::Find(const std::string& fileName) const {
  auto it = fByFullName.find(FullName(fileName));
  return it == fByFullName.end() || it->second.empty() ? nullptr : it->second.front();
}

// The full names a module is found by: its file's and its form file's.
std::vector<std::string> TIde::FullNames(TModule* module) {
  // When the form's file is also the module's own, as for a form opened without a unit, the name
  // is listed once, so the module is not entered twice under one key. Adopt and Close both go by
  // this list: if a module's file names change in between, its entries in fByFullName have to move
  // with them.
  std::vector<std::string> names = {FullName(module->GetFileName())};
  if (module->Form()) {
    std::string form = FullName(module->Form()->GetFileName());
    if (form != names.front()) names.push_back(form);
  }
  return names;
}

void TIde::Adopt(TModule* module) {
  // What the index found covers only the modules open when it was built; the new one may be an
  // heir or a referrer.
  fRenameIndex.reset();
  fModules.emplace_back(static_cast<IOTAModule*>(module));
  fModuleList.push_back(module);
  // In the order opened, as the list: the first one open under a name is found.
  for (const std::string& name : FullNames(module)) fByFullName[name].push_back(module);
}

TModule& TIde::Open(const std::string& fileName) {
  if (fShutDown) throw EInvalidOperation("The IDE is shutting down");
  std::string full = FullName(fileName);
  // Form files are keys as well, so opening the .dfm of an open unit activates that unit's module.
  if (TModule* open = Find(full)) {
    Activate(open);
    return *open;
  }
  // Checked before a module is made, so an unreadable file leaves the lists and the current module
  // as they were.
  if (std::string reason = FileUnreadableReason(full); !reason.empty())
    throw EInOutError("Cannot open file \"" + fileName + "\". " + reason);
  std::string ext = LowerCase(fs::path(full).extension().string());
  TModule* module;
  if (ext == ".dpr" || ext == ".lpr") {
    module = &OpenProject(full);
  } else if (ext == ".lpi") {
    // A Lazarus project file lists the program and the units: the program is the project.
    TLazarusProject lazarus = ReadLazarusProject(full);
    // The module is entered under the program's name, not the .lpi's, so the check above cannot
    // find a project opened before and a second one is needed.
    if (TModule* open = Find(lazarus.MainFile)) {
      Activate(open);
      return *open;
    }
    if (std::string reason = FileUnreadableReason(lazarus.MainFile); !reason.empty())
      throw EInOutError("Cannot open file \"" + lazarus.MainFile + "\" (the program of " + fileName + "). " + reason);
    module = &OpenProject(lazarus.MainFile, &lazarus.Units);
  } else if (ext == ".dfm" || ext == ".lfm") {
    module = &OpenUnit(UnitOfForm(full), full);
  } else {
    module = &OpenUnit(full, FormOfUnit(full));
  }
  // Done last and for this module only: the units a project opens along the way do not become
  // current, so the project does.
  Activate(module);
  return *module;
}

namespace {

// A project file saved by the IDE is in the machine's code page (the one set for forms,
// else Windows-1252): names of units and files beyond ASCII are read as such, not as
// bytes no file name has. One saved as UTF-8 may start with a byte order mark.
std::string ProjectText(std::string_view bytes) {
  // The mark would otherwise stand before the program heading in the text to be parsed.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  // Tried first because plain ASCII passes as well and needs no change. A lone E9 byte between
  // ASCII letters is not valid UTF-8; read as Windows-1252 it is an e with an acute accent and
  // becomes C3 A9.
  if (IsValidUtf8(bytes)) return std::string(bytes);
  const int codePage = DfmDefaultCodePage();
  return codePage != 0 ? CodePageToUtf8(bytes, codePage) : Win1252ToUtf8(bytes);
}

}  // namespace

TModule& TIde::OpenProject(const std::string& dprFile, const std::vector<std::string>* listedUnits) {
  std::string bytes = ReadFileBytes(dprFile);
  TProjectSource project = ParseProjectSource(ProjectText(bytes));
  // Only a message: the file still opens as a project, with whatever units the parser found.
  if (project.ProgramName.empty())
    Message(dprFile + " is not a project: no program, library or package heading was found");
  auto* module = new TModule(this, dprFile, true);
  // Holds the module from the start, so that an exception before Adopt frees it; from Adopt on,
  // fModules holds it too.
  IPtr<IOTAModule> hold(static_cast<IOTAModule*>(module));
  // The editor gets the bytes as read; the conversion to UTF-8 serves only the parsing above.
  module->AddEditor(new TSourceEditor(module, dprFile, bytes));
  std::vector<std::string> units;
  fs::path dir = fs::path(dprFile).parent_path();
  // A Lazarus program names its units without paths: those beside it are the project's
  // (the others, as Forms, are the library's).
  const bool lazarusProgram = SameText(fs::path(dprFile).extension().string(), ".lpr");
  // A list from a project file replaces the uses clause altogether: the loop below then has
  // nothing to go through.
  if (listedUnits) units = *listedUnits;
  for (const TProjectUnit& unit : listedUnits ? std::vector<TProjectUnit>() : project.Units) {
    if (unit.FileName.empty() && lazarusProgram) {
      std::string found = FindInDir(dir, unit.UnitName + ".pas");
      if (found.empty()) found = FindInDir(dir, unit.UnitName + ".pp");
      if (!found.empty()) units.push_back(found);
      continue;
    }
    // In a Delphi project a unit named without a file, such as SysUtils, is not one of the
    // project's own files.
    if (unit.FileName.empty()) continue;
    std::string rel = unit.FileName;
    fs::path p;
    if (HasDriveLetter(rel)) {
      // A unit on a drive of the machine the project comes from: where that drive is
      // mapped to a folder here; never a folder named "Q:" beside the project.
      std::string local = LocalPath(rel);
      if (local.empty()) {
        Message("Cannot open " + unit.FileName + " (a unit of " + dprFile + "): drive " + rel.substr(0, 2) +
                " is not mapped to a folder (set ZORV_DRIVE_" + UpperCase(rel.substr(0, 1)) + " or ZORV_DOSDEVICES)");
        continue;
      }
      p = fs::path(local).lexically_normal();
    } else {
      // Delphi writes paths with backslashes. From a project in /work/App, "..\Shared\Utils.pas"
      // becomes /work/Shared/Utils.pas.
      std::replace(rel.begin(), rel.end(), '\\', '/');
      p = (dir / rel).lexically_normal();
    }
    // A unit that is not found stays listed under the path worked out for it, so opening it can be
    // reported by name.
    std::string found = FindPath(p);
    units.push_back(found.empty() ? p.string() : found);
  }
  module->SetUnitFiles(units);
  Adopt(module);
  // The first project opened stays the active one; later ones are open beside it.
  if (!fProject) fProject = module;
  // Filled before the units open, because opening a unit's form asks ProjectsOf about class
  // clashes and references between forms. A unit listed twice by one project is entered once.
  for (const std::string& unit : units) {
    std::vector<TModule*>& listing = fProjectsByUnit[FullName(unit)];
    if (std::find(listing.begin(), listing.end(), module) == listing.end()) listing.push_back(module);
  }
  fClasses->ProjectsChanged();
  OpenProjectUnits(*module);
  return *module;
}

void TIde::IndexProjectClasses() { fClasses->IndexProjects(); }

void TIde::OpenProjectUnits(TModule& project, const std::vector<std::string>* only) {
  const std::string dprFile = project.GetFileName();
  const std::string bytes = project.Source() ? project.Source()->Text() : std::string();
  // Taken as a copy, so that opening units cannot disturb the list being walked. With only given,
  // the project's own list is not used.
  const std::vector<std::string> listed = only ? std::vector<std::string>() : project.GetUnitFileNames();
  for (const std::string& unit : only ? *only : listed) {
    if (Find(unit) || (fUnitFilter && !fUnitFilter(unit))) continue;
    // A unit that fails becomes a message and the next one is still tried.
    try {
      OpenUnit(unit, FormOfUnit(unit));
    } catch (const Exception& e) {
      // Names beyond ASCII read in the wrong code page name no file: say how to set it.
      const bool readAsDefault = !IsValidUtf8(bytes) && DfmDefaultCodePage() == 0;
      const bool beyondAscii = std::any_of(unit.begin(), unit.end(), [](char c) { return c & 0x80; });
      Message("Cannot open " + unit + ": " + e.Message() +
              (readAsDefault && beyondAscii ? " (" + dprFile +
                                                  " was read as Windows-1252; --codepage or ZORV_CODEPAGE gives the "
                                                  "code page it was saved in)"
                                            : ""));
    }
  }
}

TModule& TIde::OpenUnit(const std::string& pasFile, const std::string& dfmFile) {
  // One of the two may be empty, for a form without a unit or a unit without a form, but not both.
  if (pasFile.empty() && dfmFile.empty()) throw EInOutError("Nothing to open");
  auto* module = new TModule(this, pasFile.empty() ? dfmFile : pasFile, false);
  IPtr<IOTAModule> hold(static_cast<IOTAModule*>(module));
  // Outside the try below: a unit whose source cannot be read fails as a whole, unlike one whose
  // form cannot.
  if (!pasFile.empty()) module->AddEditor(new TSourceEditor(module, pasFile, ReadFileBytes(pasFile)));
  if (!dfmFile.empty()) {
    try {
      // Read once: the root's class first, then the form from the same bytes.
      const std::string bytes = ReadDfmBytes(dfmFile);
      std::string rootClassName = DfmRootClassName(bytes);
      // The class has to be known first, since the form is built as an instance of it. The unit's
      // file tells the lookup where to start.
      TClass rootClass = rootClassName.empty() ? nullptr : fClasses->Resolve(rootClassName, pasFile);
      if (!rootClass) {
        // A form without its unit's class: designed as the library's form.
        TClass base = GetClass("TForm");
        if (!base) throw EReadError("No form class to design " + dfmFile + " with");
        rootClass = rootClassName.empty() ? base : fClasses->UnitlessClass(rootClassName, base);
      }
      // Raised within the try, so a clash costs a unit its form and not its opening.
      if (std::string clash = FormClassClash(pasFile, dfmFile, rootClass); !clash.empty()) throw EReadError(clash);
      // The forms of the root's ancestors only: the root's own is the one being read, even
      // where its unit has another beside it (a .dfm beside the .lfm, for Delphi).
      std::vector<std::string> ancestors = fClasses->FormFiles(rootClass->ClassParent());
      std::erase_if(ancestors, [&](const std::string& f) { return SameFile(f, dfmFile); });
      auto form = std::make_unique<TDesignedForm>(dfmFile, bytes, rootClass, ancestors,
                                                    fClasses->Context(pasFile, rootClass, dfmFile));
      module->AddEditor(new TFormEditor(module, std::move(form)));
    } catch (const Exception& e) {
      // Without a unit nothing is left to open, so the error goes to the caller and hold frees the
      // module.
      if (pasFile.empty()) throw;
      // The unit opens without its form; the form file is never written.
      // Read errors name the file already; it is said once.
      std::string reason = e.Message();
      Message("Cannot open the form " + (reason.rfind(dfmFile, 0) == 0 ? reason : dfmFile + ": " + reason));
    }
  }
  // Comes after the editors are added, as the names it enters include the form's, and before the
  // pending references are resolved, as FindGlobalComponent searches only adopted modules.
  Adopt(module);
  // References to this module's components from forms already open.
  if (module->Form())
    for (TModule* m : fModuleList)
      if (m != module && m->Form() && m->Form()->Form()->HasPending())
        m->Form()->Form()->ResolvePending(fClasses->Context(m->GetFileName()));
  return *module;
}

void TIde::Activate(TModule* module) {
  // Null, or a module that is not open, leaves the current one unchanged.
  if (module && std::find(fModuleList.begin(), fModuleList.end(), module) != fModuleList.end()) fCurrent = module;
}

void TIde::Close(TModule* module) { Close(module, nullptr); }

void TIde::Close(TModule* module, const TReferrers* referrers) {
  // Searched from the last opened: closing all closes the last first.
  auto last = std::find(fModuleList.rbegin(), fModuleList.rend(), module);
  if (last == fModuleList.rend()) return;
  // The base of a reverse iterator lies one past its element: for the last of three modules it is
  // the end, and one step back gives index 2.
  auto it = std::prev(last.base());
  size_t index = static_cast<size_t>(it - fModuleList.begin());
  // Erasing from fModules may drop the last other reference; this one keeps the module alive until
  // Detach has run.
  IPtr<IOTAModule> hold = fModules[index];
  fRenameIndex.reset();
  fModuleList.erase(it);
  fModules.erase(fModules.begin() + static_cast<long>(index));
  // The names have to be read while the module still has its form, thus before Detach.
  for (const std::string& name : FullNames(module)) {
    auto named = fByFullName.find(name);
    if (named == fByFullName.end()) continue;
    std::erase(named->second, module);
    if (named->second.empty()) fByFullName.erase(named);
  }
  // No other open project takes its place; the next one opened does.
  if (fProject == module) fProject = nullptr;
  if (module->IsProject()) {
    for (auto listing = fProjectsByUnit.begin(); listing != fProjectsByUnit.end();) {
      std::erase(listing->second, module);
      listing = listing->second.empty() ? fProjectsByUnit.erase(listing) : std::next(listing);
    }
    fClasses->ProjectsChanged();
  }
  // The module has already left the list, so back is the last opened of those that remain.
  if (fCurrent == module) fCurrent = fModuleList.empty() ? nullptr : fModuleList.back();
  if (module->Form() && module->Form()->Form()) {
    const TDesignedForm& closing = *module->Form()->Form();
    static const std::set<const TDesignedForm*> none;
    const std::set<const TDesignedForm*>* from = nullptr;  // null: any form
    // With a map given, a form missing from it has no referrers and nothing is unlinked; without a
    // map, every open form is asked.
    if (referrers) {
      auto found = referrers->find(&closing);
      from = found == referrers->end() ? &none : &found->second;
    }
    for (TModule* m : fModuleList)
      if (m->Form() && m->Form()->Form() && (!from || from->count(m->Form()->Form())))
        m->Form()->Form()->Unlink(closing);
  }
  // Last, so that the other forms let go of the closing form's components while these still exist.
  module->Detach();
}

// For a grid on Form1 whose data source is on DM, the entry of DM gets Form1. Unlike the rename
// index, this counts only properties that can also be set, and works by form, not by module.
TIde::TReferrers TIde::Referrers() const {
  const TFormsByRoot forms = FormsByRoot(fModuleList);
  std::map<TClass, std::vector<const TPropInfo*>> references;  // each class's reference properties
  TReferrers referrers;
  for (const auto& [root, form] : forms) {
    for (TComponent* c : form->Components()) {
      auto known = references.find(c->ClassType());
      if (known == references.end()) {
        std::vector<const TPropInfo*> props;
        for (const TPropInfo* p : c->ClassType()->AllProperties())
          if (p->Kind == TPropKind::Object && !p->OwnedObject && p->GetObject && p->SetObject) props.push_back(p);
        known = references.emplace(c->ClassType(), std::move(props)).first;
      }
      for (const TPropInfo* p : known->second)
        if (const TDesignedForm* to = FormReferredTo(c, p, forms); to && to != form) referrers[to].insert(form);
    }
  }
  return referrers;
}

void TIde::CloseAll() {
  // Which forms refer to which, found once: closing every module unlinks only the forms
  // that refer to the one closing, not every form for each (closing changes no other
  // reference, so what was found holds to the end).
  const TReferrers referrers = Referrers();
  // Last opened first: forms that refer to others go before them.
  while (!fModuleList.empty()) Close(fModuleList.back(), &referrers);
}

bool TIde::Compile(bool codeInsight) {
  // A copy that holds references: a notifier may remove itself or another during a call without
  // upsetting the loops, and those removed are still told of this compile.
  std::vector<IPtr<IOTAIDENotifier>> notifiers;
  for (const auto& [index, notifier] : fNotifiers) notifiers.push_back(notifier);
  IPtr<IOTAProject> project = GetActiveProject();
  // One variable goes through all the calls. The loop does not stop when a notifier cancels, so
  // the later ones are told too.
  bool cancel = false;
  // An exception from one notifier becomes a message, and the others are still called.
  auto guarded = [&](const std::function<void()>& call) {
    try {
      call();
    } catch (const Exception& e) {
      Message(e.Message());
    }
  };
  for (const auto& n : notifiers) {
    if (IPtr<IOTAIDENotifier50> later = Supports<IOTAIDENotifier50>(n))
      guarded([&] { later->BeforeCompile(project, codeInsight, cancel); });
    else if (!codeInsight)
      guarded([&] { n->BeforeCompile(project, cancel); });
  }
  bool ok = !cancel;
  // With no compiler set, no project open, or a code-insight compile, nothing runs and ok stays
  // true unless a notifier cancelled.
  if (ok && !codeInsight && fOptions.Compiler && fProject) {
    try {
      ok = fOptions.Compiler(*fProject);
    } catch (const Exception& e) {
      Message(e.Message());
      ok = false;
    }
  }
  // Runs after a cancelled or failed compile as well, with ok false, so each BeforeCompile gets
  // its matching AfterCompile.
  for (const auto& n : notifiers) {
    if (IPtr<IOTAIDENotifier50> later = Supports<IOTAIDENotifier50>(n))
      guarded([&] { later->AfterCompile(ok, codeInsight); });
    else if (!codeInsight)
      guarded([&] { n->AfterCompile(ok); });
  }
  return ok;
}

std::vector<TModule*> TIde::ProjectsOf(const std::string& unitFile) const {
  // An empty name is turned away before FullName could make a path of it.
  if (fProjectsByUnit.empty() || unitFile.empty()) return {};
  auto it = fProjectsByUnit.find(FullName(unitFile));
  return it == fProjectsByUnit.end() ? std::vector<TModule*>() : it->second;
}

namespace {

bool ShareOne(const std::vector<TModule*>& a, const std::vector<TModule*>& b) {
  return std::any_of(a.begin(), a.end(), [&](TModule* p) { return std::find(b.begin(), b.end(), p) != b.end(); });
}

}  // namespace

// For example, units listed in A and in both A and B may refer to each other, units listed only in
// A and only in B may not, and a unit in no project may refer to any.
bool TIde::MayRefer(const std::string& fromFile, TModule* to) const {
  const std::vector<TModule*> from = ProjectsOf(fromFile);
  const std::vector<TModule*> into = ProjectsOf(to->GetFileName());
  return from.empty() || into.empty() || ShareOne(from, into);
}

TComponent* TIde::FindGlobalComponent(const std::string& module, const std::string& name,
                                      const std::string& fromFile) const {
  const std::vector<TModule*> from = ProjectsOf(fromFile);
  TModule* found = nullptr;
  for (TModule* m : fModuleList) {
    if (!m->Form() || !m->Form()->Form()) continue;
    TComponent* root = m->Form()->Form()->Root();
    if (!root || !SameIdent(root->Name(), module)) continue;
    const std::vector<TModule*> into = ProjectsOf(m->GetFileName());
    // A module sharing a project wins at once, even over a candidate remembered earlier. From a
    // unit of project A, a DM of project B is passed over, a DM in no project is kept as second
    // choice, and a DM of A found later replaces it.
    if (!from.empty() && ShareOne(from, into)) {
      found = m;
      break;
    }
    if (!found && (from.empty() || into.empty())) found = m;
  }
  if (!found) return nullptr;
  TComponent* root = found->Form()->Form()->Root();
  // An empty name asks for the root itself.
  return name.empty() ? root : root->FindComponent(name);
}

std::string TIde::FormClassClash(const std::string& pasFile, const std::string& dfmFile, TClass rootClass) const {
  const std::vector<TModule*> projects = ProjectsOf(pasFile);
  // A unit in no project, or a form without a unit, cannot clash.
  if (projects.empty()) return {};
  // Each open form is looked at: its class's name compared where it is kept, not copied.
  const std::string& className = rootClass->ClassName();
  for (TModule* m : fModuleList) {
    if (!m->Form() || !m->Form()->Form() || !m->Form()->Form()->Root()) continue;
    const TComponent* root = m->Form()->Form()->Root();
    // Pascal class names are compared without regard to case. The form's own file is skipped, so a
    // form does not clash with itself.
    if (!SameIdent(root->ClassType()->ClassName(), className) || SameFile(m->Form()->GetFileName(), dfmFile)) continue;
    // The same class name in two projects open side by side is allowed; only a project that lists
    // both units makes it a clash.
    for (TModule* project : ProjectsOf(m->GetFileName()))
      if (std::find(projects.begin(), projects.end(), project) != projects.end())
        return dfmFile + ": its form class " + rootClass->ClassName() + " is also the class of " +
               m->Form()->GetFileName() + ", in the same project " + project->GetFileName() +
               " (each form of a project needs a class of its own)";
  }
  return {};
}

// ---- TIdeSession ----------------------------------------------------------------

TIdeSession::TIdeSession(TIdeOptions options) : fIde(new TIde(std::move(options))) {
  // A reference of the session's own, so that fIde stays valid even if BorlandIDEServices is
  // emptied or replaced meanwhile.
  fHold = IPtr<IOTAServices>(static_cast<IOTAServices*>(fIde));
  BorlandIDEServices = IPtr<IInterface>(static_cast<IOTAServices*>(fIde));
  gActiveSession = this;
}

TIdeSession::~TIdeSession() {
  // Comes while BorlandIDEServices is still set, so code that runs as modules close can reach the
  // IDE through it.
  fIde->Shutdown();
  // Emptied only if it still names this IDE. The cast goes through IOTAServices, as in the
  // constructor, so that the same interface pointer is compared.
  if (BorlandIDEServices.get() == static_cast<IInterface*>(static_cast<IOTAServices*>(fIde))) BorlandIDEServices.reset();
  if (gActiveSession == this) gActiveSession = nullptr;
  // Last, because it may free the IDE, and fIde must not be used after that.
  fHold.reset();
}

TIdeSession* TIdeSession::Active() { return gActiveSession; }

}  // namespace zorv
