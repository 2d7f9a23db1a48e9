// The class catalogue: classes a designed form may name that the component library does
// not implement in C++ (third-party datasets, controls the host has no code for). Each
// is synthesized over its nearest real ancestor with the published properties the
// catalogue lists, so a designed form reports the right class names, parent chains and
// published properties. The format of the data file is described at the top of
// host/catalogue/classes.txt.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "rtl/object.h"

namespace zorv {

struct TCataloguePropDef {
  std::string Name;
  TPropKind Kind = TPropKind::String;
  std::vector<std::string> EnumNames;  // enumerations and sets
  std::string RefClass;                // references
  std::string DefaultText;             // as a form file writes it; empty: none
  bool HasDefault = false;
  int Line = 0;
};

struct TCatalogueClassDef {
  std::string Name;
  std::string Parent;
  std::vector<TCataloguePropDef> Properties;
  std::string Source;
  int Line = 0;
  bool OwnsChildren = false;  // "owns-children" after the parent
};

// The classes of one component library that stand before the registry's in the forms of
// its projects (the LCL's in a Lazarus project): synthesized over the registry's classes
// but never registered, so that no other form sees them.
class TLibraryClasses {
public:
  // The library's class of that name (case-blind); null when it has none.
  TClass Find(const std::string& name) const;
  // Its classes in the catalogue's order.
  const std::vector<TClass>& Classes() const { return fOrder; }

private:
  friend class TClassCatalogue;
  std::map<std::string, std::unique_ptr<TMetaClass>> fByName;  // lower-case names
  std::vector<TClass> fOrder;
};

class TClassCatalogue {
public:
  // Reads a catalogue text; raises EReadError naming the source and the line on a
  // malformed line. Later definitions of a class add properties to earlier ones.
  void LoadText(const std::string& text, const std::string& sourceName);
  // Reads a catalogue file; raises EInOutError when it cannot be read.
  void LoadFile(const std::string& fileName);

  // Registers every class of the catalogue that no library implements, parents first,
  // and adds the listed properties that a synthesized class does not have yet. Raises
  // EReadError when a parent is neither registered nor in the catalogue.
  void Install() const;
  // Makes every class of the catalogue that no library implements in C++ a class of
  // library (parents from the catalogue, then from library, then from the registry),
  // registering none.
  // Raises EReadError as Install does.
  void InstallInto(TLibraryClasses& library) const;

  const std::vector<TCatalogueClassDef>& Classes() const { return fClasses; }
  const TCatalogueClassDef* Find(const std::string& name) const;

  // The standard catalogue of the host (host/catalogue/classes.txt, compiled in),
  // installed once, extended by the files of ZORV_CATALOGUE (separated by ':').
  static void InstallStandard();
  // Adds a user's catalogue file to the installed classes.
  static void InstallUserFile(const std::string& fileName);
  // The LCL's classes (host/ide/catalogue/lcl_classes.txt, compiled in) over the standard
  // catalogue, made once: what a Lazarus project's forms look up first.
  static const TLibraryClasses& LclClasses();

private:
  TClass InstallClass(const TCatalogueClassDef& def, std::vector<std::string>& path) const;
  TClass InstallClassInto(const TCatalogueClassDef& def, std::vector<std::string>& path,
                          TLibraryClasses& library) const;
  std::vector<TCatalogueClassDef> fClasses;
};

// The class for a name found in a form file: a registered class (real, or synthesized by
// a catalogue), else a class guessed for it. A guessed class is synthesized over
// TWinControl whatever the file it first appears in, so that it can hold controls and
// stand where a control is expected, and it is the same in every form: what one form
// shows of it never makes another fail. The reader takes guessed classes as they come
// (TDfmReadOptions::IsGuessedClass).
TClass ClassForFormObject(const std::string& className);
// Whether the class was guessed by ClassForFormObject (not known to a library or catalogue).
bool IsGuessedClass(TClass cls);

// The class's ancestry from the class itself up to TObject: "TLabel", "TCustomLabel", ...
std::vector<std::string> ParentChain(TClass cls);

}  // namespace zorv
