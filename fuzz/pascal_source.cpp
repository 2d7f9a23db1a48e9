// Fuzz target for the designer's Object Pascal reading and edits: the tokenizer, the
// project's uses clause, and renames of a form class's fields and methods, which must
// undo cleanly and never touch bytes beyond the identifiers they change.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/ide/pascal_source.h"

namespace {
// Renaming back may spell a name as another declaration of it does: letter case aside.
bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && zorv::SameIdent(a, b);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  zorv::TokenizePascal(text);
  zorv::ParseProjectSource(text);
  zorv::TUnitSource unit(text);
  unit.UnitName();
  const std::string fresh = "Zq9Fuzz";
  if (text.find(fresh) != std::string::npos) return 0;
  // The first class of the text, its first field and first method, renamed and back.
  std::vector<zorv::TPasToken> tokens = zorv::TokenizePascal(text);
  for (size_t i = 0; i + 2 < tokens.size(); ++i) {
    if (tokens[i + 1].Text != "=" || !zorv::SameIdent(tokens[i + 2].Text, "class")) continue;
    const std::string cls(tokens[i].Text);
    for (size_t j = i + 3; j + 1 < tokens.size(); ++j) {
      if (tokens[j].TokenKind != zorv::TPasToken::Identifier) continue;
      std::string name(tokens[j].Text);
      if (unit.HasField(cls, name) && unit.RenameField(cls, name, fresh)) {
        if (unit.Text().size() != text.size() - name.size() + fresh.size()) __builtin_trap();
        if (!unit.RenameField(cls, fresh, name) || !SameText(unit.Text(), text)) __builtin_trap();
      }
      if (unit.HasMethod(cls, name) && unit.RenameMethod(cls, name, fresh)) {
        if (!unit.RenameMethod(cls, fresh, name) || !SameText(unit.Text(), text)) __builtin_trap();
      }
      if (j > i + 40) break;
    }
    break;
  }
  return 0;
}
