// The text of live components as a form file holds them, in the IDE's layout: what the
// designer inserts into a user's form for a component put on it, and the value it gives a
// property after a change. A user's form file itself is only ever changed through its
// edit model (vcl/dfm_document.h), never written whole from components, so that every
// byte the components do not describe stays as it was.
//   - an object, then its properties in the order its class publishes them,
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
#include "vcl/collection.h"
#include "vcl/dfm_format.h"
#include "vcl/dfm_parser.h"

// The syntax tree of root and the components on it as they would be written (no byte
// ranges): the designer takes the object of a component it added from it.
std::unique_ptr<TDfmObject> BuildDfmObject(const TComponent* root);
// The value the writer gives one property of a component on root's form (a dotted name
// reaches into sub-objects: Font.Name), or false when it is left out (at its default,
// not stored, or not published): what a designer puts into the file after a change,
// through TDfmDocument::SetProperty, or RemoveProperty when false.
bool GetDfmPropertyValue(const TComponent* root, const TObject* instance, const std::string& name, TDfmValue& value);
// The value the writer gives a collection's items (`< item ... end >`), references named
// as seen from root.
TDfmValue DfmCollectionValue(const TCollection* collection, const TComponent* root);
// The text of a syntax tree in the IDE's layout, ending with a line break.
std::string FormatDfmObject(const TDfmObject& object, const TDfmFormat& format, int indent = 0);
