#include "host/ide.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "host/class_catalogue.h"
#include "host/designed_form.h"
#include "host/modules.h"
#include "host/pascal_source.h"
#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/paths.h"
#include "rtl/text.h"

namespace fs = std::filesystem;

namespace zorv {

namespace {

TIdeSession* gActiveSession = nullptr;

std::string FullName(const std::string& fileName) {
  std::error_code ec;
  fs::path p = fs::absolute(fs::path(LocalPath(fileName)), ec);
  return (ec ? fs::path(fileName) : p).lexically_normal().string();
}

bool SameFile(const std::string& a, const std::string& b) { return FullName(a) == FullName(b); }

// The file of that name in dir, letters a to z compared without case (Delphi projects
// come from a system that ignores it); empty when there is none.
std::string FindInDir(const fs::path& dir, const std::string& name) {
  fs::path exact = dir / name;
  std::error_code ec;
  if (fs::is_regular_file(exact, ec)) return exact.string();
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.is_regular_file(ec) && SameIdent(entry.path().filename().string(), name)) return entry.path().string();
  return {};
}

// The existing file at path, each part matched with letters a to z compared without case
// where its spelling is not on disk, as on the case-blind system a project comes from
// ("source\Unit1.pas" finds Source/Unit1.pas); empty when some part matches nothing.
std::string FindPath(const fs::path& path) {
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) return path.string();
  fs::path at = path.root_path();
  const fs::path relative = path.relative_path();
  const std::vector<fs::path> parts(relative.begin(), relative.end());
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    auto fits = [&](const fs::path& p) { return last ? fs::is_regular_file(p, ec) : fs::is_directory(p, ec); };
    fs::path exact = at / parts[i];
    if (parts[i] == "." || parts[i] == ".." || fits(exact)) {
      at = exact;
      continue;
    }
    fs::path match;
    for (const auto& entry : fs::directory_iterator(at.empty() ? fs::path(".") : at, ec))
      if (SameIdent(entry.path().filename().string(), parts[i].string()) && fits(entry.path())) {
        match = at / entry.path().filename();
        break;
      }
    if (match.empty()) return {};
    at = match;
  }
  return at.string();
}

std::string Sibling(const std::string& file, const std::string& ext) {
  fs::path p(file);
  return FindInDir(p.parent_path(), p.stem().string() + ext);
}

// The unit names of a unit's uses clauses (interface and implementation).
std::vector<std::string> UsedUnits(const std::string& text) {
  std::vector<std::string> units;
  std::vector<TPasToken> tokens = TokenizePascal(text);
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].TokenKind != TPasToken::Identifier || !SameIdent(tokens[i].Text, "uses")) continue;
    for (++i; i < tokens.size() && tokens[i].Text != ";"; ++i)
      if (tokens[i].TokenKind == TPasToken::Identifier && !SameIdent(tokens[i].Text, "in")) units.push_back(tokens[i].Text);
  }
  return units;
}

}  // namespace

// ---- Classes of the project's forms and frames ----------------------------------

// The classes a unit declares for its forms and frames have no C++ type: each is a
// metaclass of the IDE's own over the library class its chain reaches. A frame's class
// creates frames with the frame's own form file read in.
class TFormClasses {
public:
  explicit TFormClasses(TIde* ide) : fIde(ide) {}

  struct TInfo {
    std::unique_ptr<TMetaClass> Meta;
    std::string PasFile;
    std::string DfmFile;
  };

  // The class of that name declared by fromPas, a unit of the project or a unit that
  // fromPas uses (beside it); null when none declares it.
  TClass Resolve(const std::string& name, const std::string& fromPas, int depth = 0) {
    if (TClass known = GetClass(name)) return known;
    auto it = fClasses.find(LowerCase(name));
    if (it != fClasses.end()) return it->second->Meta.get();
    if (depth > 32) return nullptr;
    std::string pas = DeclaringUnit(name, fromPas);
    if (pas.empty()) return nullptr;
    const TUnitSource& unit = Source(pas);
    std::string parentName = unit.ClassParent(name);
    if (parentName.empty()) parentName = "TObject";
    TClass parent = Resolve(parentName, pas, depth + 1);
    if (!parent) return nullptr;
    auto info = std::make_unique<TInfo>();
    info->Meta = std::make_unique<TMetaClass>(name, parent);
    info->PasFile = pas;
    info->DfmFile = Sibling(pas, ".dfm");
    TMetaClass* meta = info->Meta.get();
    TClass frame = GetClass("TCustomFrame");
    if (frame && parent->InheritsFrom(frame) && !info->DfmFile.empty()) {
      TClass real = parent;
      while (real && GetClass(real->ClassName()) != real) real = real->ClassParent();
      if (real && real->CanCreate()) {
        std::string from = pas;
        meta->SetFactory([this, meta, real, from](TObject* owner) -> TObject* {
          return MakeFrame(meta, real, FormFiles(meta), from, owner);
        });
      }
    }
    fClasses[LowerCase(name)] = std::move(info);
    return meta;
  }

  // The form files of a class chain that has them, the most ancient first.
  std::vector<std::string> FormFiles(TClass cls) const {
    std::vector<std::string> files;
    for (TClass c = cls; c; c = c->ClassParent()) {
      auto it = fClasses.find(LowerCase(c->ClassName()));
      if (it == fClasses.end() || it->second->Meta.get() != c) break;
      if (!it->second->DfmFile.empty()) files.insert(files.begin(), it->second->DfmFile);
    }
    return files;
  }

  TFormLoadContext Context(const std::string& fromPas) {
    TFormLoadContext context;
    context.FindFormClass = [this, fromPas](const std::string& name) -> TClass {
      if (fromPas.empty()) return nullptr;
      TClass cls = Resolve(name, fromPas);
      return cls && cls->CanCreate() ? cls : nullptr;
    };
    context.FindGlobalComponent = [this](const std::string& module, const std::string& name) {
      return fIde->FindGlobalComponent(module, name);
    };
    return context;
  }

  const TUnitSource& Source(const std::string& pas) {
    auto it = fSources.find(pas);
    if (it == fSources.end()) it = fSources.emplace(pas, TUnitSource(ReadFileBytes(pas))).first;
    return it->second;
  }

private:
  // The unit itself first, then the project's units, then the units it uses found beside
  // it: looked at in that order and only as far as needed (the used units are searched for
  // on disk, which a project of many forms must not do for every form).
  std::string DeclaringUnit(const std::string& name, const std::string& fromPas) {
    auto declares = [&](const std::string& file) {
      try {
        return Source(file).HasClass(name);
      } catch (const Exception&) {
        return false;
      }
    };
    if (!fromPas.empty() && declares(fromPas)) return fromPas;
    if (TModule* project = fIde->Project())
      for (const std::string& f : project->GetUnitFileNames())
        if (declares(f)) return f;
    if (!fromPas.empty()) {
      std::string text;
      if (TryReadFileBytes(fromPas, text))
        for (const std::string& unit : UsedUnits(text)) {
          std::string file = FindInDir(fs::path(fromPas).parent_path(), unit + ".pas");
          if (!file.empty() && declares(file)) return file;
        }
    }
    return {};
  }

  TObject* MakeFrame(TMetaClass* meta, TClass real, const std::vector<std::string>& files, const std::string& fromPas,
                     TObject* owner) {
    TObject* made = real->Create(owner, [meta](TObject* o) { o->SetSynthesizedClass(meta); });
    auto* frame = dynamic_cast<TComponent*>(made);
    if (!frame) {
      delete made;
      throw EReadError("Cannot create a frame of class " + meta->ClassName());
    }
    try {
      TFormLoadContext context = Context(fromPas);
      for (const std::string& file : files) {
        TDfmSyntax syntax = LoadDfmSyntax(ReadDfmBytes(file), file);
        ReadDfm(syntax, frame, DesignReadOptions(syntax, context));
      }
      // The frame keeps its own name from the placing form, not the frame's file.
      TDesignedForm::FrameRead(frame);
    } catch (...) {
      delete frame;
      throw;
    }
    return frame;
  }

  TIde* fIde;
  std::map<std::string, std::unique_ptr<TInfo>> fClasses;
  std::map<std::string, TUnitSource> fSources;
};

// ---- Key bindings -----------------------------------------------------------------

namespace {

class TKeyBindingServices : public TInterfacedObject, public IOTAKeyBindingServices {
public:
  RTL_IMPLEMENT_IINTERFACE(TKeyBindingServices, IOTAKeyBindingServices)
  explicit TKeyBindingServices(std::vector<TKeyBinding>& into) : fInto(into) {}
  void AddKeyBinding(const std::vector<TOTAShortCut>& keys, const TKeyBindingProc& keyProc, void*, int flags,
                     const std::string&, const std::string& menuItemName) override {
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
  fClasses = new TFormClasses(this);
  BuildMainMenu();
}

TIde::~TIde() {
  Shutdown();
  delete fClasses;
}

void TIde::Shutdown() {
  if (fShutDown) return;
  fShutDown = true;
  CloseAll();
  fNotifiers.clear();
  fKeyboardBindings.clear();
  fKeyBindings.clear();
  DestroyMainMenu();
}

int TIde::AddNotifier(const IPtr<IOTAIDENotifier>& notifier) {
  if (!notifier) return -1;
  int index = fNextNotifier++;
  fNotifiers.emplace_back(index, notifier);
  return index;
}

void TIde::RemoveNotifier(int index) {
  auto it = std::find_if(fNotifiers.begin(), fNotifiers.end(), [&](const auto& n) { return n.first == index; });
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
  std::vector<TModule*> modules = fModuleList;
  for (TModule* m : modules) ok = m->Save(false, true) && ok;
  return ok;
}

int TIde::AddKeyboardBinding(const IPtr<IOTAKeyboardBinding>& binding) {
  if (!binding) return -1;
  int index = fNextKeyboardBinding++;
  fKeyboardBindings.emplace_back(index, binding);
  std::vector<TKeyBinding> added;
  binding->BindKeyboard(IPtr<IOTAKeyBindingServices>(new TKeyBindingServices(added)));
  fKeyBindingOwners.insert(fKeyBindingOwners.end(), added.size(), index);
  fKeyBindings.insert(fKeyBindings.end(), added.begin(), added.end());
  return index;
}

void TIde::RemoveKeyboardBinding(int index) {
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
  std::vector<std::string> names = {FullName(module->GetFileName())};
  if (module->Form()) {
    std::string form = FullName(module->Form()->GetFileName());
    if (form != names.front()) names.push_back(form);
  }
  return names;
}

void TIde::Adopt(TModule* module) {
  fModules.emplace_back(static_cast<IOTAModule*>(module));
  fModuleList.push_back(module);
  // In the order opened, as the list: the first one open under a name is found.
  for (const std::string& name : FullNames(module)) fByFullName[name].push_back(module);
}

TModule& TIde::Open(const std::string& fileName) {
  if (fShutDown) throw EInvalidOperation("The IDE is shutting down");
  std::string full = FullName(fileName);
  if (TModule* open = Find(full)) {
    Activate(open);
    return *open;
  }
  if (std::string reason = FileUnreadableReason(full); !reason.empty())
    throw EInOutError("Cannot open file \"" + fileName + "\". " + reason);
  std::string ext = LowerCase(fs::path(full).extension().string());
  TModule* module;
  if (ext == ".dpr") {
    module = &OpenProject(full);
  } else if (ext == ".dfm") {
    module = &OpenUnit(Sibling(full, ".pas"), full);
  } else {
    module = &OpenUnit(full, Sibling(full, ".dfm"));
  }
  Activate(module);
  return *module;
}

TModule& TIde::OpenProject(const std::string& dprFile) {
  std::string bytes = ReadFileBytes(dprFile);
  // A project file saved by the IDE is in the machine's code page: names of units and
  // files with accented letters are read as such, not as bytes no file name has.
  TProjectSource project = ParseProjectSource(IsValidUtf8(bytes) ? bytes : Win1252ToUtf8(bytes));
  if (project.ProgramName.empty())
    Message(dprFile + " is not a project: no program, library or package heading was found");
  auto* module = new TModule(this, dprFile, true);
  IPtr<IOTAModule> hold(static_cast<IOTAModule*>(module));
  module->AddEditor(new TSourceEditor(module, dprFile, bytes));
  std::vector<std::string> units;
  fs::path dir = fs::path(dprFile).parent_path();
  for (const TProjectUnit& unit : project.Units) {
    if (unit.FileName.empty()) continue;
    std::string rel = unit.FileName;
    std::replace(rel.begin(), rel.end(), '\\', '/');
    fs::path p = (dir / rel).lexically_normal();
    std::string found = FindPath(p);
    units.push_back(found.empty() ? p.string() : found);
  }
  module->SetUnitFiles(units);
  Adopt(module);
  if (!fProject) fProject = module;
  for (const std::string& unit : units) {
    if (Find(unit)) continue;
    try {
      OpenUnit(unit, Sibling(unit, ".dfm"));
    } catch (const Exception& e) {
      Message("Cannot open " + unit + ": " + e.Message());
    }
  }
  return *module;
}

TModule& TIde::OpenUnit(const std::string& pasFile, const std::string& dfmFile) {
  if (pasFile.empty() && dfmFile.empty()) throw EInOutError("Nothing to open");
  auto* module = new TModule(this, pasFile.empty() ? dfmFile : pasFile, false);
  IPtr<IOTAModule> hold(static_cast<IOTAModule*>(module));
  if (!pasFile.empty()) module->AddEditor(new TSourceEditor(module, pasFile, ReadFileBytes(pasFile)));
  if (!dfmFile.empty()) {
    try {
      std::string rootClassName = DfmRootClassName(ReadDfmBytes(dfmFile));
      TClass rootClass = rootClassName.empty() ? nullptr : fClasses->Resolve(rootClassName, pasFile);
      if (!rootClass) {
        // A form without its unit's class: designed as the library's form.
        TClass base = GetClass("TForm");
        if (!base) throw EReadError("No form class to design " + dfmFile + " with");
        rootClass = rootClassName.empty() ? base : SynthesizeClass(rootClassName, base);
      }
      std::vector<std::string> ancestors = fClasses->FormFiles(rootClass);
      std::erase_if(ancestors, [&](const std::string& f) { return SameFile(f, dfmFile); });
      auto form = std::make_unique<TDesignedForm>(dfmFile, rootClass, ancestors, fClasses->Context(pasFile));
      module->AddEditor(new TFormEditor(module, std::move(form)));
    } catch (const Exception& e) {
      if (pasFile.empty()) throw;
      // The unit opens without its form; the form file is never written.
      // Read errors name the file already; it is said once.
      std::string reason = e.Message();
      Message("Cannot open the form " + (reason.rfind(dfmFile, 0) == 0 ? reason : dfmFile + ": " + reason));
    }
  }
  Adopt(module);
  // References to this module's components from forms already open.
  if (module->Form()) {
    const TFormLoadContext context = fClasses->Context("");
    for (TModule* m : fModuleList)
      if (m != module && m->Form() && m->Form()->Form()->HasPending()) m->Form()->Form()->ResolvePending(context);
  }
  return *module;
}

void TIde::Activate(TModule* module) {
  if (module && std::find(fModuleList.begin(), fModuleList.end(), module) != fModuleList.end()) fCurrent = module;
}

void TIde::Close(TModule* module) { Close(module, nullptr); }

void TIde::Close(TModule* module, const TReferrers* referrers) {
  auto it = std::find(fModuleList.begin(), fModuleList.end(), module);
  if (it == fModuleList.end()) return;
  size_t index = static_cast<size_t>(it - fModuleList.begin());
  IPtr<IOTAModule> hold = fModules[index];
  fModuleList.erase(it);
  fModules.erase(fModules.begin() + static_cast<long>(index));
  for (const std::string& name : FullNames(module)) {
    auto named = fByFullName.find(name);
    if (named == fByFullName.end()) continue;
    std::erase(named->second, module);
    if (named->second.empty()) fByFullName.erase(named);
  }
  if (fProject == module) fProject = nullptr;
  if (fCurrent == module) fCurrent = fModuleList.empty() ? nullptr : fModuleList.back();
  if (module->Form() && module->Form()->Form()) {
    const TDesignedForm& closing = *module->Form()->Form();
    static const std::set<const TDesignedForm*> none;
    const std::set<const TDesignedForm*>* from = nullptr;  // null: any form
    if (referrers) {
      auto found = referrers->find(&closing);
      from = found == referrers->end() ? &none : &found->second;
    }
    for (TModule* m : fModuleList)
      if (m->Form() && m->Form()->Form() && (!from || from->count(m->Form()->Form())))
        m->Form()->Form()->Unlink(closing);
  }
  module->Detach();
}

TIde::TReferrers TIde::Referrers() const {
  std::map<const TComponent*, const TDesignedForm*> forms;  // by root
  for (TModule* m : fModuleList)
    if (m->Form() && m->Form()->Form() && m->Form()->Form()->Root())
      forms.emplace(m->Form()->Form()->Root(), m->Form()->Form());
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
      for (const TPropInfo* p : known->second) {
        const TComponent* target = nullptr;
        try {
          target = dynamic_cast<const TComponent*>(p->GetObject(c));
        } catch (const Exception&) {
        }
        // The form whose root owns the target, directly or through its owners.
        for (const TComponent* o = target; o; o = o->Owner())
          if (auto at = forms.find(o); at != forms.end()) {
            if (at->second != form) referrers[at->second].insert(form);
            break;
          }
      }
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
  std::vector<IPtr<IOTAIDENotifier>> notifiers;
  for (const auto& [index, notifier] : fNotifiers) notifiers.push_back(notifier);
  IPtr<IOTAProject> project = GetActiveProject();
  bool cancel = false;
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
  if (ok && !codeInsight && fOptions.Compiler && fProject) {
    try {
      ok = fOptions.Compiler(*fProject);
    } catch (const Exception& e) {
      Message(e.Message());
      ok = false;
    }
  }
  for (const auto& n : notifiers) {
    if (IPtr<IOTAIDENotifier50> later = Supports<IOTAIDENotifier50>(n))
      guarded([&] { later->AfterCompile(ok, codeInsight); });
    else if (!codeInsight)
      guarded([&] { n->AfterCompile(ok); });
  }
  return ok;
}

TComponent* TIde::FindGlobalComponent(const std::string& module, const std::string& name) const {
  for (TModule* m : fModuleList) {
    if (!m->Form() || !m->Form()->Form()) continue;
    TComponent* root = m->Form()->Form()->Root();
    if (root && SameIdent(root->Name(), module)) return name.empty() ? root : root->FindComponent(name);
  }
  return nullptr;
}

// ---- TIdeSession ----------------------------------------------------------------

TIdeSession::TIdeSession(TIdeOptions options) : fIde(new TIde(std::move(options))) {
  fHold = IPtr<IOTAServices>(static_cast<IOTAServices*>(fIde));
  BorlandIDEServices = IPtr<IInterface>(static_cast<IOTAServices*>(fIde));
  gActiveSession = this;
}

TIdeSession::~TIdeSession() {
  fIde->Shutdown();
  if (BorlandIDEServices.get() == static_cast<IInterface*>(static_cast<IOTAServices*>(fIde))) BorlandIDEServices.reset();
  if (gActiveSession == this) gActiveSession = nullptr;
  fHold.reset();
}

TIdeSession* TIdeSession::Active() { return gActiveSession; }

}  // namespace zorv
