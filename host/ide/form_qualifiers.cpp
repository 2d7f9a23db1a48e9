/*
 * Works on the token stream alone, with no symbol table: type names are found by stepping forward
 * from a `:`, and declared names or casts by stepping back from a `:` or a `.`. One function
 * gathers the names declared of the given classes; the other tests what stands before a dot
 * against such a list, which its caller passes in. Neither keeps state, and names compare through
 * SameIdent.
 */
#include "host/ide/form_qualifiers.h"

#include <algorithm>

namespace zorv {

namespace {

bool IsIdent(const TPasToken& t) { return t.TokenKind == TPasToken::Identifier; }
bool IsSym(const TPasToken& t, const char* sym) { return t.TokenKind == TPasToken::Symbol && t.Text == sym; }
bool IsWord(const TPasToken& t, const char* word) { return IsIdent(t) && SameIdent(t.Text, word); }

bool AmongNames(const std::vector<std::string>& names, std::string_view name) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameIdent(n, name); });
}

// The type name after the `:` at colon, its unit qualifier skipped; npos when none.
size_t TypeAfterColon(const std::vector<TPasToken>& t, size_t colon) {
  // For `X: UMain.TForm1` k starts at UMain and moves by two to TForm1, so only the last part is
  // compared with the classes.
  size_t k = colon + 1;
  if (k >= t.size() || !IsIdent(t[k])) return std::string::npos;
  while (k + 2 < t.size() && IsSym(t[k + 1], ".") && IsIdent(t[k + 2])) k += 2;
  return k;
}

}  // namespace

std::vector<std::string> NamesDeclaredOf(const std::vector<TPasToken>& tokens,
                                         const std::vector<std::string>& classes) {
  std::vector<std::string> names;
  if (classes.empty()) return names;
  for (size_t colon = 1; colon < tokens.size(); ++colon) {
    if (!IsSym(tokens[colon], ":")) continue;
    const size_t type = TypeAfterColon(tokens, colon);
    if (type == std::string::npos || !AmongNames(classes, tokens[type].Text)) continue;
    // `function Name(...): TForm1`: the result is the function's name.
    if (IsSym(tokens[colon - 1], ")")) {
      int depth = 0;
      size_t k = colon - 1;
      // Nested parentheses raise depth, so the `(` that brings it back to 0 opens the parameter
      // list. k is unsigned: the test for 0 must come before the decrement.
      for (;; --k) {
        if (IsSym(tokens[k], ")")) ++depth;
        if (IsSym(tokens[k], "(") && --depth == 0) break;
        if (k == 0) break;
      }
      if (depth == 0 && k > 0 && IsIdent(tokens[k - 1])) names.emplace_back(tokens[k - 1].Text);
      continue;
    }
    // `A, B, C: TForm1`
    for (size_t k = colon; k > 0;) {
      // Walks back over the commas, so the names come out as C, B, A. `function F: TForm1` without
      // parameters also ends here, giving F.
      if (!IsIdent(tokens[k - 1])) break;
      names.emplace_back(tokens[k - 1].Text);
      if (k < 2 || !IsSym(tokens[k - 2], ",")) break;
      k -= 2;
    }
  }
  return names;
}

bool StandsForForm(const std::vector<TPasToken>& tokens, size_t dot, const std::vector<std::string>& names,
                   const std::vector<std::string>& classes) {
  if (dot == 0) return false;
  const TPasToken& before = tokens[dot - 1];
  // Only the name right before the dot counts: in `X.Form1.Edit1` that is Form1, whatever X is.
  if (IsIdent(before)) return AmongNames(names, before.Text);
  if (!IsSym(before, ")")) return false;
  // `(Sender as TForm1).`
  if (dot >= 3 && IsIdent(tokens[dot - 2]) && IsWord(tokens[dot - 3], "as") &&
      AmongNames(classes, tokens[dot - 2].Text))
    return true;
  // `TForm1(Sender).`
  int depth = 0;
  // In `TForm1(Get(0)).` the inner pair is passed over, and the name before the outer `(` is the
  // one tested.
  for (size_t k = dot - 1;; --k) {
    if (IsSym(tokens[k], ")")) ++depth;
    if (IsSym(tokens[k], "(") && --depth == 0)
      return k > 0 && IsIdent(tokens[k - 1]) && AmongNames(classes, tokens[k - 1].Text);
    if (k == 0) return false;
  }
}

}  // namespace zorv
