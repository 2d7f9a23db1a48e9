// A designed form: the live components built from a unit's .dfm for the designer, and
// the form file written back from them.
//
// The root is an instance of the form's class (synthesized over the library class the
// unit's class chain reaches: TForm, TDataModule, TFrame) in the designing state. An
// inherited form reads its ancestors' form files first, the most ancient first; a frame
// placed on the form reads the frame's own form file, so its inner components exist and
// are owned by the frame.
//
// Writing changes only what changed since the file was read: the value of each published
// property is remembered as read, and at save only the properties whose value changed
// are edited (a line's value replaced, a line added, or removed when the value went back
// to what is not written), and the names of renamed components. Every other byte of the
// file stays as it was.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/ide/kept_references.h"
#include "vcl/classes.h"
#include "vcl/dfm_parser.h"
#include "vcl/dfm_document.h"
#include "vcl/dfm_reader.h"

namespace zorv {

// What loading a form needs from the IDE.
struct TFormLoadContext {
  // The classes of the form's component library that stand before the registry's (the
  // LCL's for a Lazarus form); unset or null for the registry's.
  std::function<TClass(const std::string& className)> FindLibraryClass;
  // Classes of the project's forms and frames (not in the class registry); null when unknown.
  std::function<TClass(const std::string& className)> FindFormClass;
  // A component of another open module ("DM", "dsCustomers"); null when not open.
  std::function<TComponent*(const std::string& module, const std::string& name)> FindGlobalComponent;
};

// How the designer reads a form file: handlers kept by name, missing ancestors' components
// made, classes of the project, then guessed classes for names nothing knows.
TDfmReadOptions DesignReadOptions(const TDfmSyntax& syntax, const TFormLoadContext& context);

class TDesignedForm {
public:
  // Reads the form file into a new root of rootClass, after the ancestors' form files
  // (most ancient first). Raises EReadError or EFilerError when a file cannot be read.
  TDesignedForm(const std::string& fileName, TClass rootClass, const std::vector<std::string>& ancestorFiles,
                const TFormLoadContext& context);
  // The same from the form file's bytes, read once by a caller that looked at them first.
  TDesignedForm(const std::string& fileName, std::string_view bytes, TClass rootClass,
                const std::vector<std::string>& ancestorFiles, const TFormLoadContext& context);
  ~TDesignedForm();
  TDesignedForm(const TDesignedForm&) = delete;
  TDesignedForm& operator=(const TDesignedForm&) = delete;

  const std::string& FileName() const { return fFileName; }
  TComponent* Root() const { return fRoot; }
  // Read from a binary form file, and written back as one.
  bool IsBinary() const { return fSyntax.Binary; }
  // How the code page of the form file's 8-bit text was chosen; none without such text.
  const std::optional<TDfmCodePageChoice>& CodePageChoice() const { return fSyntax.CodePageChoice; }

  // The root and every component it owns, owners before what they own (a frame's inner
  // components follow the frame), in stream order.
  std::vector<TComponent*> Components() const;
  bool Contains(const TComponent* component) const;
  // Introduced by an ancestor form, or inside a frame placed on the form.
  bool IsInherited(const TComponent* component) const;
  bool HasInherited() const { return !fInherited.empty(); }
  // The inherited components of that name, in the order read.
  std::vector<TComponent*> InheritedNamed(const std::string& name) const;

  // References to other modules that were not open when the form was read: "DM.Table1".
  // Each is kept as text on its component (an extra property) until resolved.
  void ResolvePending(const TFormLoadContext& context);
  bool HasPending() const { return !fPending.empty(); }

  // The form file's bytes as they would be written now (the bytes read when nothing
  // changed), binary for a binary form. Raises EWriteError for a change the file cannot
  // hold (a binary form: a name outside Windows-1252, a set of numbers ...).
  std::string Bytes() const;
  bool Changed() const { return Bytes() != fSyntax.Source; }
  // The bytes the form file holds: as read, or as last saved.
  const std::string& FileBytes() const { return fSyntax.Source; }
  // Raises EWriteError unless bytes, read back, give each component of the form exactly
  // one object of its name and class (and no object that is none of them): what a save
  // checks before it replaces the file.
  void CheckReadsBack(const std::string& bytes) const;
  // Takes bytes as the file's new content (after a save): edits start from there.
  void Saved(const std::string& bytes);

  // Another form is closing: references into it are kept as their text again (as when
  // this form was read before it opened), so they are written as they were.
  void Unlink(const TDesignedForm& closing);

  // Whether a component of this form refers to target (a component of another form).
  bool RefersTo(const TComponent* target) const;
  // The references the form keeps as text (see kept_references.h) to targets, which are
  // to be renamed from oldName to newName: what each becomes, and those that may be no
  // reference at all. keeping: the components that keep texts (KeepsTexts), when known;
  // else every component is looked at.
  TKeptScan KeptReferencesTo(const std::set<const TComponent*>& targets, const std::string& oldName,
                             const std::string& newName, const TFindGlobalComponent& findGlobal,
                             const std::vector<TComponent*>* keeping = nullptr) const;
  // Takes the new texts; true when there was any.
  bool ApplyKeptRenames(const std::vector<TKeptRename>& renames);
  // The modules references kept as text may name ("DM" of "DM.Table1"), in upper case:
  // the only ones a rename can change such references to.
  std::set<std::string> TextReferenceModules() const;

  // Before a rename: the values of the inherited components whose ancestor's values
  // mention the name. After it, AncestorValuesFollow: where such a value changed with the
  // rename and was the ancestor's before it, the ancestor's value is the new one (the
  // ancestor's component follows the same rename), so it is not written as a change.
  using TValuesBefore = std::map<const TComponent*, std::map<std::string, std::string>>;
  TValuesBefore InheritedValuesMentioning(const std::string& name) const;
  void AncestorValuesFollow(const TValuesBefore& before);

  // The ancestor (or the frame's own form) renamed components or handlers: the values
  // remembered from it name them as it does now. renames: old → new names.
  void AncestorRenamed(const TComponent* scope, const std::vector<std::pair<std::string, std::string>>& renames);

  // Called by a frame's class when it has read the frame's own form file into a frame
  // placed on the form being read: its components come from the frame.
  static void FrameRead(TComponent* frame);

private:
  struct TWritten {
    std::optional<std::string> Text;  // as compared; none: not written
    TDfmValue Value;
    bool Verbatim = false;  // a kept, undeclared property: Text is written as it is
  };
  using TWrittenMap = std::map<std::string, TWritten>;
  // Property path → the text written; a value not written has no entry.
  using TTextMap = std::map<std::string, std::string>;
  struct TSnapshot {
    TTextMap Props;  // what a save compares against
    std::string Name;
    // Lines of the file whose value is the ancestor's (so not in Props), with their text.
    TTextMap Shadow;
    // References written with no line in the file (a value the component gives itself),
    // with their target when read.
    std::map<std::string, const TObject*> Implicit;
  };
  struct TPlace {
    const TDfmObject* Object;
    TComponent* Component;
    std::string Path;  // the object's name in the edit model ("", "Button1", "Frame1.Edit1")
  };
  void Map();
  // Adds the components of the objects the file writes as the ancestor's to fInherited.
  void MarkInheritedObjects();
  // Each object of the file's tree (from top, the root's object) with the component it
  // stands for; objects that stand for none are left out.
  std::vector<TPlace> PlacesOf(const TDfmObject& top) const;
  void Remember();
  // Every value of the component a form file could hold, with the text written for it
  // (none: not written), and kept undeclared properties ("~Name", verbatim). writtenOnly:
  // most of the values not written are left out (what only compares the written ones).
  using TWrittenSink = std::function<void(const std::string& path, std::optional<std::string> text,
                                          const TDfmValue& value, bool verbatim)>;
  void CollectWritten(TComponent* component, bool writtenOnly, const TWrittenSink& sink) const;
  const std::map<std::string, std::string>* AncestorValuesOf(const TComponent* component) const;
  TWrittenMap Written(TComponent* component) const;
  static std::string FullText(const TWritten& w);
  // The texts only of the values written: what a save compares against.
  TTextMap WrittenTexts(TComponent* component) const;
  std::string WithInheritedChanges(const TDfmDocument& edited) const;
  // An edit model over bytes of this form's file that knows its frame instances.
  TDfmDocument Document(const std::string& bytes) const;
  void Read(const TDfmSyntax& syntax, TComponent* root, const TFormLoadContext& context,
            std::vector<TComponent*>& deferred, std::vector<TDfmUnresolvedReference>& unresolved);

  std::string fFileName;
  TDfmSyntax fSyntax;
  TComponent* fRoot = nullptr;
  std::vector<TComponent*> fInherited;  // from ancestors and frames
  // Values of inherited components as their ancestor left them: the base of what the
  // descendant writes.
  std::map<const TComponent*, std::map<std::string, std::string>> fAncestorValues;
  std::vector<TPlace> fPlaces;  // Component null: deleted since
  std::vector<TDfmUnresolvedReference> fPending;
  // Told when a component of the form is destroyed, so nothing here outlives it.
  std::unique_ptr<TComponent> fWatcher;
  void Watch(TComponent* component);
  void Gone(TComponent* component);
  std::map<const TComponent*, TSnapshot> fRead;
};

// An undeclared property kept as its form-file text, as a value: text of a string,
// numbers, True/False, identifiers and other values as written.
Variant KeptValue(const TExtraProp& kept);
// A value as the form-file text an undeclared property keeps.
std::string KeptText(const Variant& value);

// The published values of a component that are not at their defaults, as a form file
// writes them (UTF-8), dotted names for sub-objects' values; collections are left out.
std::vector<std::pair<std::string, std::string>> NonDefaultValues(const TComponent* component,
                                                                  const TComponent* root);

}  // namespace zorv
