// Binary form files: the signature TPF0 (optionally after a 16-bit resource header that
// starts FF 0A 00), then the objects with their flags, class names, names and typed
// property values. They are read into the same syntax tree as text forms, with the byte
// range of each object, property and value, so an edit replaces only the bytes it must.
//
// Writing keeps each value's binary type where that type still holds it (integer widths,
// extended/double/single/currency/date, 8-bit/long/UTF-16/UTF-8 strings, vaIdent against
// True/False/nil, item positions, object flags), so a tree read and written unchanged
// gives the same bytes. A new string is 8-bit when the form's code page has every one of
// its characters, else UTF-16 (always, beyond ASCII, when the code page was only guessed:
// the new bytes could change the guess). Names (classes, components, properties, identifiers) are
// Windows-1252, as the IDE writes them; 8-bit strings are in the form's code page, found
// as for text forms: fonts' Charset, then the default code page, then a guess, then 1252.
//
// What binary cannot hold is refused with EWriteError instead of written: a set of
// numbers, a single or currency out of range, a dotted or invalid object name, a name
// over 255 bytes or with a character Windows-1252 lacks.
#pragma once

#include <string>
#include <string_view>

#include "vcl/dfm_parser.h"

// True when the bytes start like a binary form (TPF0 or the resource header).
bool IsBinaryDfm(std::string_view bytes);
// Parses a binary form. Raises EReadError naming the file and the byte offset of the
// fault (binary forms have no lines; the offset stands in for one).
TDfmSyntax ParseBinaryDfm(std::string_view bytes, const std::string& fileName = "");

// The whole form: resource header (its size brought up to date), TPF0, the root object,
// the trailing bytes.
std::string WriteBinaryDfm(const TDfmSyntax& syntax);
// One object with its properties and children, for the form (whose code page its 8-bit
// strings take).
std::string WriteBinaryDfmObject(const TDfmObject& object, const TDfmSyntax& form);
// One property (name and value).
std::string WriteBinaryDfmProperty(const std::string& name, const TDfmValue& value, const TDfmSyntax& form);
// One value; like (when given) is the value it replaces, whose binary type is kept where
// it holds the new value.
std::string WriteBinaryDfmValue(const TDfmValue& value, const TDfmSyntax& form, const TDfmValue* like = nullptr);
// A component name as it stands after the class: a length byte and the name.
std::string WriteBinaryDfmName(const std::string& name);
// After bytes of a form with a resource header changed length by delta, the header's
// size field follows.
void AdjustBinaryDfmResourceSize(std::string& bytes, long long delta);
