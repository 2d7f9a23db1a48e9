// The classes a project's units declare for their forms and frames. They have no C++
// type: each is a metaclass of the IDE's own over the library class its chain reaches.
// A frame's class creates frames with the frame's own form file read in.
//
// A class is the declaring unit's: two units may declare classes of one name (many small
// programs each with its TForm1) and each form gets its own unit's. A unit's names are
// looked up in the unit itself, then in the units of the projects that list it (the
// project opened first for a unit no project lists), then in the units it uses found
// beside it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/ide/designed_form.h"
#include "host/ide/pascal_source.h"

namespace zorv {

class TIde;
class TModule;

class TFormClasses {
public:
  explicit TFormClasses(TIde* ide) : fIde(ide) {}
  TFormClasses(const TFormClasses&) = delete;
  TFormClasses& operator=(const TFormClasses&) = delete;

  // The class of that name as the unit fromPas sees it: a class of the library or a
  // catalogue, else the class declared by fromPas, a unit of its project or a unit that
  // fromPas uses (beside it), else a class guessed for the name earlier; null when none.
  TClass Resolve(const std::string& name, const std::string& fromPas, int depth = 0);
  // The class of a form whose unit declares none (a form file given without its unit):
  // over base, this form's own, known to no other form.
  TClass UnitlessClass(const std::string& name, TClass base);
  // The unit declaring one of this IDE's form classes; empty for any other class.
  std::string DeclaringFile(TClass cls) const;
  // The form files of a class chain that has them, the most ancient first.
  std::vector<std::string> FormFiles(TClass cls) const;
  // What reading a form of the unit fromPas needs: its classes, and the components of
  // other open modules.
  TFormLoadContext Context(const std::string& fromPas);
  // The same for a form of class cls: what its ancestors' form files name is looked up in
  // their own units after fromPas (a descendant's unit need not use the units of the
  // frames its ancestor places). formFile: the form's file, when it has no unit.
  TFormLoadContext Context(const std::string& fromPas, TClass cls, const std::string& formFile = {});
  // Whether the file is a Lazarus one, whose forms name the LCL's classes: a .lfm, .lpr,
  // .lpi or .pp, or a .pas whose form is a .lfm or that a Lazarus program lists.
  bool IsLazarus(const std::string& file);
  // A project opened or closed: which units a name is looked up in may have changed.
  void ProjectsChanged() {
    fResolved.clear();
    fLazarus.clear();
    fProjectIndex.clear();
  }
  // Looks once at the units of every open project for the classes each may declare, so
  // that finding a class's unit reads only the units that may declare it (a batch's
  // workers inherit what their parent found).
  void IndexProjects();

private:
  struct TInfo {
    std::unique_ptr<TMetaClass> Meta;
    std::string PasFile;
    std::string DfmFile;
  };
  using TKey = std::pair<std::string, std::string>;  // a unit's file, a class name in lower case

  // The class of that name that the unit pas declares.
  TClass Declared(const std::string& name, const std::string& pas, int depth);
  // The unit's source, read once.
  const TDeclaredClasses& Source(const std::string& pas);
  std::string DeclaringUnit(const std::string& name, const std::string& fromPas);
  TObject* MakeFrame(TMetaClass* meta, TClass real, const std::vector<std::string>& files, const std::string& fromPas,
                     TObject* owner);

  TIde* fIde;
  std::map<TKey, std::unique_ptr<TInfo>> fClasses;
  std::map<TClass, const TInfo*> fByClass;
  // What each unit's names resolved to (null: none of its units declares it), so that a
  // name no unit declares is not looked for again in every unit for each object.
  std::map<TKey, TClass> fResolved;
  std::vector<std::unique_ptr<TMetaClass>> fUnitless;
  std::map<std::string, TDeclaredClasses> fSources;
  std::map<std::string, bool> fLazarus;  // IsLazarus, by file
  // Each open project's units that may declare a class, by the class's name in lower
  // case, in the project's order.
  using TClassIndex = std::unordered_map<std::string, std::vector<std::string>>;
  const TClassIndex& ProjectIndex(TModule* project);
  std::map<const TModule*, TClassIndex> fProjectIndex;
};

}  // namespace zorv
