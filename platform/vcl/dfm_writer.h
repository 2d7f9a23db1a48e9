// Writing live components as a text form file, in the IDE's layout:
//   - the root's object, then its properties in the order its class publishes them,
//     then the properties a class writes itself (a string list's Strings), then the
//     undeclared properties kept from reading, then its children (GetChildren), each
//     nested at two more blanks;
//   - properties at their default are left out (IsDefaultPropValue; Stored);
//   - owned sub-objects are written through their own properties with dotted names
//     (Font.Name, Lines.Strings); collections as <item ... end>, empty ones as <>
//     unless their Stored says otherwise;
//   - references by name: the component's own name when the root owns it, the root's
//     name for the root, Owner.Name for a component of another module;
//   - events by their handler's name;
//   - components marked csAncestor are written `inherited`, frame instances `inline`.
// Reading the text back gives the same components with the same published values.
#pragma once

#include <string>

#include "vcl/classes.h"
#include "vcl/dfm_format.h"
#include "vcl/dfm_parser.h"

struct TDfmWriteOptions {
  TDfmFormat Format;
  // A form inheriting another one is written against an instance of the ancestor form:
  // the root and the components the ancestor has come out `inherited`, with only the
  // properties whose values differ (a value back at its default included); inherited
  // components without differences are left out.
  const TComponent* Ancestor = nullptr;
};

// The syntax tree of root as it would be written (no byte ranges).
std::unique_ptr<TDfmObject> BuildDfmObject(const TComponent* root, const TComponent* ancestor = nullptr);
// The value the writer gives one property of a component on root's form (a dotted name
// reaches into sub-objects: Font.Name), or false when it is left out (at its default,
// not stored, or not published): what a designer puts into the file after a change,
// through TDfmDocument::SetProperty, or RemoveProperty when false.
bool GetDfmPropertyValue(const TComponent* root, const TObject* instance, const std::string& name, TDfmValue& value);
// The text of a syntax tree in the IDE's layout, ending with a line break.
std::string FormatDfmObject(const TDfmObject& object, const TDfmFormat& format, int indent = 0);
// The form file text of root.
std::string WriteDfm(const TComponent* root, const TDfmWriteOptions& options = {});
// Writes it to path atomically (the old file stays whole when writing fails).
void WriteDfmFile(const std::string& path, const TComponent* root, const TDfmWriteOptions& options = {});
