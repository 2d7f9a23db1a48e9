#include "host/ide/form_classes.h"

#include <algorithm>

#include "host/ide/class_catalogue.h"
#include "host/ide/class_scan.h"
#include "host/ide/ide.h"
#include "host/ide/modules.h"
#include "host/ide/project_files.h"
#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/text.h"

namespace fs = std::filesystem;

namespace zorv {

namespace {

// The unit names of a unit's uses clauses (interface and implementation).
std::vector<std::string> UsedUnits(const std::string& text) {
  std::vector<std::string> units;
  std::vector<TPasToken> tokens = TokenizePascal(text);
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].TokenKind != TPasToken::Identifier || !SameIdent(tokens[i].Text, "uses")) continue;
    for (++i; i < tokens.size() && tokens[i].Text != ";"; ++i)
      if (tokens[i].TokenKind == TPasToken::Identifier && !SameIdent(tokens[i].Text, "in"))
        units.emplace_back(tokens[i].Text);
  }
  return units;
}

}  // namespace

TClass TFormClasses::Resolve(const std::string& name, const std::string& fromPas, int depth) {
  if (IsLazarus(fromPas))
    if (TClass lcl = TClassCatalogue::LclClasses().Find(name)) return lcl;
  TClass known = GetClass(name);
  // A guess made for a name on another form gives way to a unit declaring it.
  if (known && !IsGuessedClass(known)) return known;
  const TKey key{fromPas, LowerCase(name)};
  auto resolved = fResolved.find(key);
  if (resolved == fResolved.end()) {
    TClass declared = nullptr;
    if (depth <= 32)
      if (std::string pas = DeclaringUnit(name, fromPas); !pas.empty()) declared = Declared(name, pas, depth);
    resolved = fResolved.emplace(key, declared).first;
  }
  return resolved->second ? resolved->second : known;
}

TClass TFormClasses::Declared(const std::string& name, const std::string& pas, int depth) {
  const TKey key{pas, LowerCase(name)};
  if (auto it = fClasses.find(key); it != fClasses.end()) return it->second->Meta.get();
  const TDeclaredClasses& unit = Source(pas);
  std::string parentName = unit.ClassParent(name);
  if (parentName.empty()) parentName = "TObject";
  TClass parent = Resolve(parentName, pas, depth + 1);
  if (!parent) return nullptr;
  auto info = std::make_unique<TInfo>();
  info->Meta = std::make_unique<TMetaClass>(name, parent);
  info->PasFile = pas;
  info->DfmFile = FormOfUnit(pas);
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
  fByClass[meta] = info.get();
  fClasses[key] = std::move(info);
  return meta;
}

TClass TFormClasses::UnitlessClass(const std::string& name, TClass base) {
  fUnitless.push_back(std::make_unique<TMetaClass>(name, base));
  return fUnitless.back().get();
}

std::string TFormClasses::DeclaringFile(TClass cls) const {
  auto it = fByClass.find(cls);
  return it == fByClass.end() ? std::string() : it->second->PasFile;
}

std::vector<std::string> TFormClasses::FormFiles(TClass cls) const {
  std::vector<std::string> files;
  for (TClass c = cls; c; c = c->ClassParent()) {
    auto it = fByClass.find(c);
    if (it == fByClass.end()) break;
    if (!it->second->DfmFile.empty()) files.insert(files.begin(), it->second->DfmFile);
  }
  return files;
}

TFormLoadContext TFormClasses::Context(const std::string& fromPas) { return Context(fromPas, nullptr); }

TFormLoadContext TFormClasses::Context(const std::string& fromPas, TClass cls, const std::string& formFile) {
  std::vector<std::string> units;
  if (!fromPas.empty()) units.push_back(fromPas);
  for (TClass c = cls; c; c = c->ClassParent())
    if (std::string unit = DeclaringFile(c);
        !unit.empty() && std::find(units.begin(), units.end(), unit) == units.end())
      units.push_back(unit);
  TFormLoadContext context;
  if (IsLazarus(fromPas) || IsLazarus(formFile))
    context.FindLibraryClass = [](const std::string& name) { return TClassCatalogue::LclClasses().Find(name); };
  context.FindFormClass = [this, units](const std::string& name) -> TClass {
    TClass found = nullptr;
    for (const std::string& unit : units) {
      TClass cls = Resolve(name, unit);
      if (!found || (cls && !IsGuessedClass(cls))) found = cls;
      if (found && !IsGuessedClass(found)) break;
    }
    return found && found->CanCreate() ? found : nullptr;
  };
  context.FindGlobalComponent = [this, fromPas](const std::string& module, const std::string& name) {
    return fIde->FindGlobalComponent(module, name, fromPas);
  };
  return context;
}

bool TFormClasses::IsLazarus(const std::string& file) {
  if (file.empty()) return false;
  if (auto it = fLazarus.find(file); it != fLazarus.end()) return it->second;
  auto extension = [](const std::string& f) { return LowerCase(fs::path(f).extension().string()); };
  const std::string ext = extension(file);
  bool lazarus = ext == ".lfm" || ext == ".lpr" || ext == ".lpi" || ext == ".pp";
  if (ext == ".pas") {
    for (TModule* project : fIde->ProjectsOf(file)) lazarus = lazarus || extension(project->GetFileName()) == ".lpr";
    try {
      lazarus = lazarus || extension(FormOfUnit(file)) == ".lfm";
    } catch (const Exception&) {
      // A unit that cannot be read names no form; its projects decided.
    }
  }
  fLazarus[file] = lazarus;
  return lazarus;
}

const TDeclaredClasses& TFormClasses::Source(const std::string& pas) {
  auto it = fSources.find(pas);
  if (it == fSources.end()) it = fSources.emplace(pas, TDeclaredClasses(ReadFileBytes(pas))).first;
  return it->second;
}

const TFormClasses::TClassIndex& TFormClasses::ProjectIndex(TModule* project) {
  auto it = fProjectIndex.find(project);
  if (it != fProjectIndex.end()) return it->second;
  TClassIndex& index = fProjectIndex[project];
  for (const std::string& file : project->GetUnitFileNames()) {
    std::string text;
    if (!TryReadFileBytes(file, text)) continue;  // a unit that cannot be read declares nothing
    for (const std::string& cls : ScanSourceClasses(text).Declared) {
      std::vector<std::string>& files = index[cls];
      if (files.empty() || files.back() != file) files.push_back(file);
    }
  }
  return index;
}

void TFormClasses::IndexProjects() {
  for (TModule* module : fIde->Modules())
    if (module->IsProject()) ProjectIndex(module);
}

// The unit itself first, then the units of its projects, then the units it uses found
// beside it: looked at in that order and only as far as needed (the used units are
// searched for on disk, which a project of many forms must not do for every form).
std::string TFormClasses::DeclaringUnit(const std::string& name, const std::string& fromPas) {
  auto declares = [&](const std::string& file) {
    try {
      return Source(file).HasClass(name);
    } catch (const Exception&) {
      return false;
    }
  };
  if (!fromPas.empty() && declares(fromPas)) return fromPas;
  // A unit no open project lists is designed in the project opened first.
  std::vector<TModule*> projects = fIde->ProjectsOf(fromPas);
  if (projects.empty() && fIde->Project()) projects.push_back(fIde->Project());
  for (TModule* project : projects) {
    const TClassIndex& index = ProjectIndex(project);
    if (auto it = index.find(LowerCase(name)); it != index.end())
      for (const std::string& f : it->second)
        if (declares(f)) return f;
  }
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

TObject* TFormClasses::MakeFrame(TMetaClass* meta, TClass real, const std::vector<std::string>& files,
                                 const std::string& fromPas, TObject* owner) {
  // Freed here when it is no frame or its form files cannot be read; the caller's once made.
  std::unique_ptr<TObject> made(real->Create(owner, [meta](TObject* o) { o->SetSynthesizedClass(meta); }));
  auto* frame = dynamic_cast<TComponent*>(made.get());
  if (!frame) throw EReadError("Cannot create a frame of class " + meta->ClassName());
  TFormLoadContext context = Context(fromPas, meta);
  for (const std::string& file : files) {
    TDfmSyntax syntax = LoadDfmSyntax(ReadDfmBytes(file), file);
    ReadDfm(syntax, frame, DesignReadOptions(syntax, context));
  }
  // The frame keeps its own name from the placing form, not the frame's file.
  TDesignedForm::FrameRead(frame);
  // A frame instance wherever it is placed: the objects a form file nests in it are the
  // frame's own components (also where the form's ancestor could not be read, and the
  // frame is made for an `inherited` object).
  frame->SetInlineFlag(true);
  return made.release();
}

}  // namespace zorv
