// Reading form files into live components.
//
// The root is an existing component (a form whose class has a resource, or a form the
// host builds for designing). Reading a form file into it:
//   - sets the root's name and properties from the top object;
//   - creates each nested `object` by its class name (TDfmReadOptions::FindLibraryClass,
//     then the class registry, synthesized classes included, then
//     TDfmReadOptions::FindClass), owned by the root (or by the enclosing
//     object's component when that one owns what is nested in it: a frame instance
//     (`inline`), a class registered with RegisterDfmChildOwnerClass), marks it loading, names it, stores it into the root's
//     published field of that name, and calls SetParentComponent with the enclosing
//     component (the root for top-level objects);
//   - `inherited` objects change the existing component of that name (from the ancestor's
//     resource); `inline` objects are frame instances whose nested `inherited` objects
//     are found among the frame's components, as are those nested in an `inherited`
//     object that is a frame instance (placed by the ancestor, or inside another frame);
//   - sets properties through the published-property table: dotted names through owned
//     sub-objects (Font.Name), collections <item ... end> item by item, values a class
//     reads itself through RegisterDfmDefinedProperty (a string list's Strings);
//     properties no class declares are kept with the object (TObject::SetExtraProp) as
//     their value text, UTF-8, exactly as written, so the writer can write them back;
//   - binds events to the root's published methods by name; when the root is being
//     designed (csDesigning, or TDfmReadOptions::Designing) only the handler's name is
//     kept (a TMethodRef with just the Name);
//   - resolves component references once the whole file is read: names of the root's
//     components (or the root itself); `Module.Name` through FindGlobalComponent. A
//     reference that cannot be resolved is kept as text (an extra property of the same
//     name) and listed in the result, so nothing is lost;
//   - calls Loaded on the root and every created or changed component at the end, in
//     creation order; nothing fires before.
// On any error nothing is left half made: the components this read created are
// destroyed, the root's fields and references set by it are cleared, and EReadError (or
// EFilerError) is raised naming the file, the line and what was expected.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vcl/classes.h"
#include "vcl/dfm_parser.h"

struct TDfmReadOptions {
  // Named in error messages ("Unit1.dfm, line 12: ...").
  std::string FileName;
  // Keep event handlers as names only (also when the root has csDesigning).
  bool Designing = false;
  // Create the component of an `inherited` object that the ancestor did not provide,
  // instead of failing (a designer opening a form whose ancestor it cannot load).
  bool CreateMissingInherited = false;
  // Resolves a reference to a component of another module ("DM", "Table1"); null when
  // unknown. Unset: such references stay unresolved.
  std::function<TComponent*(const std::string& module, const std::string& name)> FindGlobalComponent;
  // Consulted before the registry: the classes of the form's own component library where
  // they differ from the registry's (a Lazarus form's); null when it has none of the name.
  std::function<TClass(const std::string& className)> FindLibraryClass;
  // Consulted for a class the registry does not know (the host synthesizes it); null
  // when unknown.
  std::function<TClass(const std::string& className)> FindClass;
  // Classes guessed for names that no library or catalogue knows: their instances take
  // what the file gives them. A value that does not fit the property such a class
  // inherits is kept as written (an extra property), a child it cannot hold stays
  // without a parent, and a reference to one that a property does not take is kept as
  // its text, as an unresolved reference is.
  std::function<bool(TClass cls)> IsGuessedClass;
  // Classes whose instances own the components nested in them in this file, besides
  // those registered with RegisterDfmChildOwnerClass.
  std::function<bool(TClass cls)> OwnsChildren;
  // Added to the message of a reference refused for the target's class: how the user
  // can tell that class's ancestry (the host names its catalogue option).
  std::function<std::string(const std::string& className)> ClassAdvice;
  // When set, the components that need Loaded are added here (once each, in order) and
  // Loaded is not called: the caller reads several streams into one root and calls
  // Loaded after the last (form inheritance).
  std::vector<TComponent*>* DeferLoaded = nullptr;
};

// A reference that was not resolved; kept as an extra property of the same name.
struct TDfmUnresolvedReference {
  TObject* Instance = nullptr;
  std::string Property;   // the property on Instance (Name for sub-objects: "DataSource")
  std::string Reference;  // as written: "Edit9", "DM.Table1"
  int Line = 0;
};

struct TDfmReadResult {
  std::vector<TComponent*> Created;  // in creation order
  std::vector<TDfmUnresolvedReference> Unresolved;
};

// Reads a text or binary form file into root.
TDfmReadResult ReadDfm(std::string_view bytes, TComponent* root, const TDfmReadOptions& options = {});
// Reads a parsed form into root.
TDfmReadResult ReadDfm(const TDfmSyntax& syntax, TComponent* root, const TDfmReadOptions& options = {});
// Reads a file (its name is used in messages unless options name one). Raises
// EFOpenError when the file cannot be read.
TDfmReadResult ReadDfmFile(const std::string& path, TComponent* root, TDfmReadOptions options = {});

// Parses a text or binary form file into its syntax tree.
TDfmSyntax LoadDfmSyntax(std::string_view bytes, const std::string& fileName = "");
// The class name of the top object ("TF_ZORV_Config"), or "" when the text has none.
std::string DfmRootClassName(std::string_view bytes);
// Calls Loaded on each component, in order, every one even when one fails (the first
// failure is raised afterwards). The parents' aligning of their children waits until the
// last has loaded: each parent aligns once, not once for every child that loads.
void NotifyLoaded(const std::vector<TComponent*>& components);

// Reads a whole file; raises EFOpenError naming it when it cannot be read.
std::string ReadDfmBytes(const std::string& path);

// The published property that a form file's property line of that name sets on an
// instance of cls, or null when none does and the line is kept as written. A Name line in
// an object's body never sets the component's name (the object's header does): it is a
// property of the class's own, kept as written unless the class declares it.
const TPropInfo* DfmPropertyOf(TClass cls, const std::string& name);

// Instances of cls and its descendants own the components nested in them in a form file
// (a grid whose detail levels are its own), so two of them may each hold a child of the
// same name. The platform's child-owner rule.
void RegisterDfmChildOwnerClass(TClass cls);
bool DfmClassOwnsChildren(TClass cls);

// ---- Values a class reads and writes itself ----------------------------------------
// A pseudo property that is not in the published table (Strings of a string list, a
// control's DesignSize): Read gets the value from the file; Write gives the value to
// write, or false to leave it out.
struct TDfmDefinedProperty {
  std::string Name;
  std::function<void(TObject* instance, const TDfmValue& value)> Read;
  std::function<bool(const TObject* instance, TDfmValue& value)> Write;
};
void RegisterDfmDefinedProperty(TClass cls, TDfmDefinedProperty property);
// The defined property of cls (or an ancestor) of that name, or null.
const TDfmDefinedProperty* FindDfmDefinedProperty(TClass cls, const std::string& name);
// Every defined property of cls and its ancestors, ancestors first.
std::vector<const TDfmDefinedProperty*> DfmDefinedProperties(TClass cls);
