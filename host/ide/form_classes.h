// The classes a project's units declare for their forms and frames. They have no C++
// type: each is a metaclass of the IDE's own over the library class its chain reaches.
// A frame's class creates frames with the frame's own form file read in.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/ide/designed_form.h"
#include "host/ide/pascal_source.h"

namespace zorv {

class TIde;

class TFormClasses {
public:
  explicit TFormClasses(TIde* ide) : fIde(ide) {}
  TFormClasses(const TFormClasses&) = delete;
  TFormClasses& operator=(const TFormClasses&) = delete;

  // The class of that name declared by fromPas, a unit of the project or a unit that
  // fromPas uses (beside it); null when none declares it.
  TClass Resolve(const std::string& name, const std::string& fromPas, int depth = 0);
  // The form files of a class chain that has them, the most ancient first.
  std::vector<std::string> FormFiles(TClass cls) const;
  // What reading a form of the unit fromPas needs: its classes, and the components of
  // other open modules.
  TFormLoadContext Context(const std::string& fromPas);

private:
  struct TInfo {
    std::unique_ptr<TMetaClass> Meta;
    std::string PasFile;
    std::string DfmFile;
  };

  // The unit's source, read once.
  const TUnitSource& Source(const std::string& pas);
  std::string DeclaringUnit(const std::string& name, const std::string& fromPas);
  TObject* MakeFrame(TMetaClass* meta, TClass real, const std::vector<std::string>& files, const std::string& fromPas,
                     TObject* owner);

  TIde* fIde;
  std::map<std::string, std::unique_ptr<TInfo>> fClasses;
  std::map<std::string, TUnitSource> fSources;
};

}  // namespace zorv
