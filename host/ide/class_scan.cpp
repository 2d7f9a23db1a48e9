/*
 * Finds class declarations in Pascal source in one pass over the characters, with no token list.
 * Comments and blanks are skipped without touching the match in progress, while a quoted string or
 * an unexpected character drops it. Each identifier moves a small state machine on and, on
 * request, is also tested as a name before a dot, a type or a call.
 */
#include "host/ide/class_scan.h"

#include <algorithm>
#include <cctype>

#include "rtl/text.h"

namespace zorv {

namespace {

// The cast matters: std::isalpha is undefined for a negative char, which a non-ASCII byte can be.
bool IdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Moves i past the identifier and returns a view into s, so nothing is copied.
std::string_view Ident(std::string_view s, size_t& i) {
  const size_t start = i;
  while (i < s.size() && IdentChar(s[i])) ++i;
  return s.substr(start, i - start);
}

}  // namespace

// A unit's source: the classes it declares (`TForm2 = class(TForm1)`) and their
// ancestors; with dotted, the names before a dot in its code.
TSourceClasses ScanSourceClasses(std::string_view s, bool dotted) {
  TSourceClasses facts;
  std::string_view last;  // the identifier before '='
  // `TForm2 = class(TForm1)` runs Named, Equals, Class, Open, then None, giving Declared tform2
  // and Parents tform1.
  enum { None, Named, Equals, Class, Open } state = None;
  bool afterColon = false;  // the next identifier is a declaration's type
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (c == '{') {
      const size_t close = s.find('}', i + 1);
      // An unclosed comment swallows the rest of the source, which ends the loop.
      i = close == std::string_view::npos ? s.size() : close + 1;
      continue;
    }
    if (c == '(' && i + 1 < s.size() && s[i + 1] == '*') {
      const size_t close = s.find("*)", i + 2);
      i = close == std::string_view::npos ? s.size() : close + 2;
      continue;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
      const size_t close = s.find('\n', i);
      i = close == std::string_view::npos ? s.size() : close + 1;
      continue;
    }
    if (c == '\'') {
      const size_t close = s.find('\'', i + 1);
      i = close == std::string_view::npos ? s.size() : close + 1;
      state = None;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (IdentStart(c)) {
      std::string_view name = Ident(s, i);
      if (state == Equals && name.size() == 5 && SameText(std::string(name), "class")) {
        facts.Declared.push_back(LowerCase(std::string(last)));
        state = Class;
      } else if (state == Open) {
        // Only the first name in the parentheses is taken; interfaces after a comma find the state
        // at None.
        facts.Parents.push_back(LowerCase(std::string(name)));
        state = None;
      } else {
        last = name;
        state = Named;
      }
      if (dotted) {
        size_t j = i;
        while (j < s.size() && (s[j] == ' ' || s[j] == '\t')) ++j;
        // A second dot means a range such as `A..B`, not a member access.
        if (j + 1 < s.size() && s[j] == '.' && s[j + 1] != '.') {
          std::string lower = LowerCase(std::string(name));
          if (std::find(facts.Dotted.begin(), facts.Dotted.end(), lower) == facts.Dotted.end())
            facts.Dotted.push_back(std::move(lower));
        }
        if (afterColon || (j < s.size() && s[j] == '(')) {
          std::string lower = LowerCase(std::string(name));
          if (std::find(facts.Typed.begin(), facts.Typed.end(), lower) == facts.Typed.end())
            facts.Typed.push_back(std::move(lower));
        }
        // `UMain.TMain`: the type is the name after the unit's.
        afterColon = afterColon && j + 1 < s.size() && s[j] == '.' && s[j + 1] != '.';
        // Stepping over the dot here keeps it from clearing afterColon below, so `TMain` is
        // recorded as well as `UMain`.
        if (afterColon) i = j + 1;
      }
      if (!dotted) afterColon = false;
      continue;
    }
    // `:=` is an assignment, so no type follows it.
    afterColon = c == ':' && (i + 1 >= s.size() || s[i + 1] != '=');
    if (c == '=' && state == Named) state = Equals;
    else if (c == '(' && state == Class) state = Open;
    else state = None;
    ++i;
  }
  return facts;
}

}  // namespace zorv
