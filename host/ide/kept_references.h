// References a designed form keeps as text, and how a rename reaches them.
//
// A reference the reader resolved is a pointer and follows its component by itself. Text
// stays where no class says what a value is: a property no class declares (on a
// component, on one of its sub-objects such as AnchorSideLeft, on an item of one of its
// collections, or a whole collection no class declares), and a declared reference the
// reader could not resolve (into a module not open, or a component of a guessed class).
//
// Which identifier values are references. A value is looked up as the reader looks up a
// reference: in the holder's frame or form, then the form, then (Module.Name) another
// open module; a dotted value (DM.Table1, Frame1.Edit1) is always a reference, since no
// enumeration value has a dot. A plain identifier of a property no class declares is a
// reference when it names a component there, unless it may just as well be an
// enumeration value: when it is an identifier of a known enumeration, set or integer
// constant (alClient, clRed), or when every class that declares a property of that name
// declares it as something other than a reference (Kind, Style). Such a value names the
// component by chance or by design, and nothing here can tell: the rename is refused,
// with the property named, rather than guessed (a class catalogue describing the class
// settles it). A declared property of any other kind than a reference is never one, nor
// an event's value (a handler's name), True, False or nil.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/classes.h"

namespace zorv {

// One kept text a rename changes: the holder (a component, a sub-object, a collection
// item), the name it keeps the text under, and the whole text after the rename.
struct TKeptRename {
  TObject* Holder = nullptr;
  std::string Property;
  std::string NewText;
};

struct TKeptScan {
  std::vector<TKeptRename> Renames;
  // "Holder.Property = Value" for each value that may or may not name a target.
  std::vector<std::string> Ambiguous;
};

using TFindGlobalComponent = std::function<TComponent*(const std::string& module, const std::string& name)>;

// The kept texts of the components (of the form whose root is root) that name one of
// targets, each renamed to newName: what they become, and the values that may name one
// and may be an enumeration value. oldName: the name the targets have now (every target
// of one rename has it).
TKeptScan FindKeptReferences(const TComponent* root, const std::vector<TComponent*>& components,
                             const std::set<const TComponent*>& targets, const std::string& oldName,
                             const std::string& newName, const TFindGlobalComponent& findGlobal);

// Whether the component or one of the objects it keeps texts for (its owned sub-objects,
// its collections' items) holds a text no declared property took.
bool KeepsTexts(TComponent* component);

// The modules kept texts of the components may name (the first part of dotted
// identifiers: "DM" of DM.Table1), upper case. More than they name is no harm.
std::set<std::string> KeptReferenceModules(const std::vector<TComponent*>& components);

// Whether an identifier is one of a known enumeration, set or integer constant (letter
// case ignored), of any class the host knows now.
bool IsKnownEnumerationIdent(const std::string& ident);
// Whether every known class declaring a property of that name declares it as no reference
// (and at least one declares it).
bool IsNeverAReference(const std::string& property);

// Whether the text holds the name anywhere, letter case ignored (a quick test before a
// text is read as a value).
bool MentionsName(std::string_view text, std::string_view name);

// The form or frame whose components a component of the form refers to by plain names.
const TComponent* ReferenceScopeOf(const TComponent* component, const TComponent* root);

}  // namespace zorv
