// The content of a .reg file as TRegistry holds it: keys with their values, and the
// lines each came from so that lines that did not change are written back as read.
#pragma once

#ifndef ZORV_INSIDE_RTL
#error "rtl/internal headers are the rtl layer's own: use its public headers"
#endif

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "rtl/registry.h"

namespace regfile {

enum class Encoding { Utf16LE, Utf8Bom, Utf8, Win1252 };

inline const char* const kVersion4 = "REGEDIT4";
inline const char* const kVersion5 = "Windows Registry Editor Version 5.00";

// A value as the registry holds it: its type and its bytes (text types in UTF-16LE with
// their terminating zero), with the lines it was read from (empty when it changed).
struct Value {
  std::string name;
  std::string folded;
  uint32_t type = REG_NONE;
  std::string data;
  std::vector<std::string> before;  // blank and comment lines in front of it
  std::vector<std::string> raw;
};

struct Key {
  std::string path;    // "HKEY_CURRENT_USER\Software\X", root spelled in capitals
  std::string folded;  // path folded for comparisons
  std::string header;  // the "[...]" line as read; empty for a key created since
  std::vector<Value> values;
  std::vector<std::string> trailing;  // blank and comment lines after its values

  Value* Find(const std::string& foldedName);
};

struct Document {
  bool version5 = true;
  Encoding encoding = Encoding::Utf16LE;
  bool crlf = true;
  std::vector<std::string> preamble;  // the version line and the lines before the first key
  std::vector<std::unique_ptr<Key>> keys;
  std::unordered_map<std::string, Key*> index;

  Key* Find(const std::string& folded) const;
  Key* Add(const std::string& path);
  // The key itself, or a key below it: a key exists while something below it does.
  bool Exists(const std::string& folded) const;
  // Removes the key and everything below it; false when nothing was there.
  bool Remove(const std::string& folded);
};

// The root key's name as files spell it ("HKEY_CURRENT_USER"), nullptr for an unknown root.
const char* RootName(HKEY root);
// The root of that name in any letter case, spelled as files spell it; nullptr when none.
const char* RootNamed(const std::string& name);

// A key path's parts between backslashes (empty parts dropped), and back.
std::vector<std::string> SplitKeyPath(const std::string& path);
std::string JoinKeyPath(const std::vector<std::string>& parts, size_t from = 0);

// A text value's data: the text in UTF-16LE with its terminating zero.
std::string Utf16Text(const std::string& text);
// The text of a text value: up to its first zero character.
std::string TextOf(const std::string& data);
bool IsTextType(uint32_t type);

}  // namespace regfile
