// Binary form files: the signature TPF0 (optionally after a 16-bit resource header that
// starts FF 0A 00), then the objects with their flags, class names, names and typed
// property values. They are read into the same syntax tree as text forms; writing them
// is not supported: a binary form is read-only here.
#pragma once

#include <string>
#include <string_view>

#include "vcl/dfm_parser.h"

// True when the bytes start like a binary form (TPF0 or the resource header).
bool IsBinaryDfm(std::string_view bytes);
// Parses a binary form. Raises EReadError naming the file and the byte offset of the
// fault (binary forms have no lines; the offset stands in for one).
TDfmSyntax ParseBinaryDfm(std::string_view bytes, const std::string& fileName = "");
// The message given when a binary form would be saved.
std::string BinaryDfmReadOnlyMessage(const std::string& fileName);
