#include "host/ide/pascal_source.h"

#include <algorithm>

#include "rtl/text.h"

namespace zorv {

namespace {

bool IsIdentStart(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsIdentChar(unsigned char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

bool Is(const TPasToken& t, const char* word) {
  return t.TokenKind == TPasToken::Identifier && SameIdent(t.Text, word);
}
bool IsSym(const TPasToken& t, const char* sym) { return t.TokenKind == TPasToken::Symbol && t.Text == sym; }

}  // namespace

bool SameIdent(const std::string& a, const std::string& b) { return SameText(a, b); }

std::vector<TPasToken> TokenizePascal(const std::string& text) {
  std::vector<TPasToken> tokens;
  size_t i = 0;
  int line = 1;
  const size_t n = text.size();
  auto countLines = [&](size_t from, size_t to) {
    for (size_t k = from; k < to && k < n; ++k)
      if (text[k] == '\n') ++line;
  };
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++line;
      ++i;
      continue;
    }
    if (c <= ' ') {
      ++i;
      continue;
    }
    if (c == '{') {
      size_t end = text.find('}', i + 1);
      end = end == std::string::npos ? n : end + 1;
      countLines(i, end);
      i = end;
      continue;
    }
    if (c == '(' && i + 1 < n && text[i + 1] == '*') {
      size_t end = text.find("*)", i + 2);
      end = end == std::string::npos ? n : end + 2;
      countLines(i, end);
      i = end;
      continue;
    }
    if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      while (i < n && text[i] != '\n') ++i;
      continue;
    }
    TPasToken t;
    t.Pos = i;
    t.Line = line;
    if (IsIdentStart(c) || c == '&') {
      size_t j = i + 1;
      while (j < n && IsIdentChar(static_cast<unsigned char>(text[j]))) ++j;
      t.TokenKind = TPasToken::Identifier;
      t.Len = j - i;
    } else if ((c >= '0' && c <= '9') || c == '$') {
      size_t j = i + 1;
      while (j < n && (IsIdentChar(static_cast<unsigned char>(text[j])) || text[j] == '.') &&
             !(text[j] == '.' && j + 1 < n && text[j + 1] == '.'))
        ++j;
      t.TokenKind = TPasToken::Number;
      t.Len = j - i;
    } else if (c == '\'' || c == '#') {
      // A string: quoted parts and #nn codes glued together.
      size_t j = i;
      while (j < n && (text[j] == '\'' || text[j] == '#')) {
        if (text[j] == '\'') {
          ++j;
          while (j < n) {
            if (text[j] == '\'') {
              if (j + 1 < n && text[j + 1] == '\'') {
                j += 2;
                continue;
              }
              ++j;
              break;
            }
            if (text[j] == '\n') break;  // unterminated: stop at the line's end
            ++j;
          }
        } else {
          ++j;
          while (j < n && (IsIdentChar(static_cast<unsigned char>(text[j])) || text[j] == '$')) ++j;
        }
      }
      t.TokenKind = TPasToken::String;
      t.Len = j - i;
    } else {
      t.TokenKind = TPasToken::Symbol;
      t.Len = 1;
      if (i + 1 < n) {
        std::string two = text.substr(i, 2);
        if (two == ":=" || two == ".." || two == "<=" || two == ">=" || two == "<>") t.Len = 2;
      }
    }
    t.Text = text.substr(t.Pos, t.Len);
    if (t.TokenKind == TPasToken::Identifier && t.Text[0] == '&') t.Text.erase(0, 1);
    i += t.Len;
    tokens.push_back(std::move(t));
  }
  return tokens;
}

TProjectSource ParseProjectSource(const std::string& text) {
  TProjectSource project;
  std::vector<TPasToken> tokens = TokenizePascal(text);
  size_t i = 0;
  if (i + 1 < tokens.size() && (Is(tokens[i], "program") || Is(tokens[i], "library") || Is(tokens[i], "package")))
    project.ProgramName = tokens[i + 1].Text;
  for (; i < tokens.size(); ++i)
    if (Is(tokens[i], "uses")) break;
  if (i == tokens.size()) return project;
  ++i;
  // The form names sit in comments, which the tokenizer drops: read them from the text
  // between the end of an entry and the next comma or semicolon.
  while (i < tokens.size() && !IsSym(tokens[i], ";")) {
    TProjectUnit unit;
    if (tokens[i].TokenKind != TPasToken::Identifier) {
      ++i;
      continue;
    }
    unit.UnitName = tokens[i].Text;
    ++i;
    // Dotted unit names.
    while (i + 1 < tokens.size() && IsSym(tokens[i], ".") && tokens[i + 1].TokenKind == TPasToken::Identifier) {
      unit.UnitName += "." + tokens[i + 1].Text;
      i += 2;
    }
    size_t entryEnd = i < tokens.size() ? tokens[i - 1].Pos + tokens[i - 1].Len : text.size();
    if (i < tokens.size() && Is(tokens[i], "in") && i + 1 < tokens.size() &&
        tokens[i + 1].TokenKind == TPasToken::String) {
      const std::string& quoted = tokens[i + 1].Text;
      if (quoted.size() >= 2 && quoted.front() == '\'' && quoted.back() == '\'') {
        std::string name = quoted.substr(1, quoted.size() - 2);
        size_t dq;
        while ((dq = name.find("''")) != std::string::npos) name.erase(dq, 1);
        unit.FileName = name;
      }
      entryEnd = tokens[i + 1].Pos + tokens[i + 1].Len;
      i += 2;
    }
    size_t next = i < tokens.size() ? tokens[i].Pos : text.size();
    size_t open = text.find('{', entryEnd);
    if (open != std::string::npos && open < next) {
      size_t close = text.find('}', open);
      if (close != std::string::npos) {
        std::string comment = text.substr(open + 1, close - open - 1);
        size_t colon = comment.find(':');
        if (colon != std::string::npos) comment.resize(colon);
        size_t b = comment.find_first_not_of(" \t\r\n");
        size_t e = comment.find_last_not_of(" \t\r\n");
        if (b != std::string::npos) unit.FormName = comment.substr(b, e - b + 1);
      }
    }
    project.Units.push_back(unit);
    if (i < tokens.size() && IsSym(tokens[i], ",")) ++i;
  }
  return project;
}

TUnitSource::TUnitSource(std::string text) : fText(std::move(text)) { Retokenize(); }

std::string TUnitSource::UnitName() const {
  if (fTokens.size() >= 2 && Is(fTokens[0], "unit")) return fTokens[1].Text;
  return {};
}

bool TUnitSource::FindClass(const std::string& className, TClassBody& body) const {
  // `Name = class(` ... or `Name = class` followed by a field or `end` (not `class of`,
  // not a forward declaration `Name = class;`).
  for (size_t i = 0; i + 3 < fTokens.size(); ++i) {
    if (fTokens[i].TokenKind != TPasToken::Identifier || !SameIdent(fTokens[i].Text, className)) continue;
    if (!IsSym(fTokens[i + 1], "=") || !Is(fTokens[i + 2], "class")) continue;
    size_t k = i + 3;
    if (Is(fTokens[k], "of") || IsSym(fTokens[k], ";")) continue;
    if (IsSym(fTokens[k], "(")) {
      while (k < fTokens.size() && !IsSym(fTokens[k], ")")) ++k;
      ++k;
      if (k < fTokens.size() && IsSym(fTokens[k], ";")) continue;  // `class(TParent);` has no body
    }
    int depth = 0;
    for (size_t j = k; j < fTokens.size(); ++j) {
      if (Is(fTokens[j], "record")) ++depth;
      if (Is(fTokens[j], "end")) {
        if (depth == 0) {
          body.First = k;
          body.End = j;
          return true;
        }
        --depth;
      }
    }
    return false;
  }
  return false;
}

bool TUnitSource::HasClass(const std::string& className) const {
  TClassBody body;
  return FindClass(className, body);
}

std::string TUnitSource::ClassParent(const std::string& className) const {
  for (size_t i = 0; i + 4 < fTokens.size(); ++i) {
    if (fTokens[i].TokenKind == TPasToken::Identifier && SameIdent(fTokens[i].Text, className) &&
        IsSym(fTokens[i + 1], "=") && Is(fTokens[i + 2], "class") && IsSym(fTokens[i + 3], "(") &&
        fTokens[i + 4].TokenKind == TPasToken::Identifier)
      return fTokens[i + 4].Text;
  }
  return {};
}

namespace {

// Field identifiers named `name` in a class body: identifier lists that begin a
// declaration (after `;`, the class header or a visibility word) and end with `:`.
std::vector<size_t> FieldTokens(const std::vector<TPasToken>& t, size_t first, size_t end, const std::string& name) {
  std::vector<size_t> found;
  bool atStart = true;
  int parens = 0;
  for (size_t i = first; i < end; ++i) {
    if (IsSym(t[i], "(") || IsSym(t[i], "[")) ++parens;
    if (IsSym(t[i], ")") || IsSym(t[i], "]")) --parens;
    if (parens > 0) continue;
    if (atStart && t[i].TokenKind == TPasToken::Identifier && !Is(t[i], "procedure") && !Is(t[i], "function") &&
        !Is(t[i], "property") && !Is(t[i], "constructor") && !Is(t[i], "destructor") && !Is(t[i], "class")) {
      if (Is(t[i], "private") || Is(t[i], "protected") || Is(t[i], "public") || Is(t[i], "published") ||
          Is(t[i], "strict") || Is(t[i], "var"))
        continue;
      // Read `A, B, C :`
      std::vector<size_t> idents;
      size_t j = i;
      while (j < end && t[j].TokenKind == TPasToken::Identifier) {
        idents.push_back(j);
        ++j;
        if (j < end && IsSym(t[j], ",")) ++j;
        else break;
      }
      if (j < end && IsSym(t[j], ":")) {
        for (size_t k : idents)
          if (SameIdent(t[k].Text, name)) found.push_back(k);
      }
      atStart = false;
      i = j;
      continue;
    }
    atStart = IsSym(t[i], ";");
  }
  return found;
}

// The name token of `procedure Name` / `function Name` declarations in a class body.
std::vector<size_t> MethodDeclTokens(const std::vector<TPasToken>& t, size_t first, size_t end,
                                     const std::string& name) {
  std::vector<size_t> found;
  for (size_t i = first; i + 1 < end; ++i) {
    if ((Is(t[i], "procedure") || Is(t[i], "function")) && t[i + 1].TokenKind == TPasToken::Identifier &&
        SameIdent(t[i + 1].Text, name) && i + 2 < t.size() && (IsSym(t[i + 2], "(") || IsSym(t[i + 2], ";") ||
                                                                IsSym(t[i + 2], ":")))
      found.push_back(i + 1);
  }
  return found;
}

}  // namespace

bool TUnitSource::HasField(const std::string& className, const std::string& field) const {
  TClassBody body;
  return FindClass(className, body) && !FieldTokens(fTokens, body.First, body.End, field).empty();
}

bool TUnitSource::HasMethod(const std::string& className, const std::string& method) const {
  TClassBody body;
  return FindClass(className, body) && !MethodDeclTokens(fTokens, body.First, body.End, method).empty();
}

void TUnitSource::Replace(const std::vector<size_t>& tokenIndexes, const std::string& newName) {
  std::vector<size_t> sorted = tokenIndexes;
  std::sort(sorted.begin(), sorted.end());
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
    const TPasToken& t = fTokens[*it];
    // An escaped identifier (&Begin) keeps its escape.
    size_t escape = t.Len > 0 && fText[t.Pos] == '&' ? 1 : 0;
    fText.replace(t.Pos + escape, t.Len - escape, newName);
  }
  Retokenize();
}

std::vector<TUnitSource::TChangedLine> TUnitSource::RenameReferences(
    const std::string& className, const std::string& formVariable,
    const std::vector<std::pair<std::string, std::string>>& renames, bool apply, bool qualifiedOnly) {
  TClassBody body;
  const bool hasClass = !className.empty() && FindClass(className, body);
  // Edits from the end, so earlier offsets stay valid.
  std::vector<std::pair<const TPasToken*, const std::string*>> edits;
  for (size_t i = 0; i < fTokens.size(); ++i) {
    if (hasClass && i >= body.First && i <= body.End) continue;
    const TPasToken& t = fTokens[i];
    if (t.TokenKind != TPasToken::Identifier) continue;
    auto rename = std::find_if(renames.begin(), renames.end(), [&](const auto& r) { return SameIdent(r.first, t.Text); });
    if (rename == renames.end()) continue;
    if (i > 0 && IsSym(fTokens[i - 1], ".")) {
      // Only a qualifier naming the form itself: another object's member keeps its name.
      if (i < 2 || fTokens[i - 2].TokenKind != TPasToken::Identifier) continue;
      const std::string& qualifier = fTokens[i - 2].Text;
      const bool isForm = !formVariable.empty() && SameIdent(qualifier, formVariable);
      if (!isForm && (qualifiedOnly || !SameIdent(qualifier, "Self"))) continue;
    } else if (qualifiedOnly) {
      continue;
    }
    edits.emplace_back(&t, &rename->second);
  }
  std::string text = fText;
  for (auto it = edits.rbegin(); it != edits.rend(); ++it) text.replace(it->first->Pos, it->first->Len, *it->second);

  // The lines touched, before and after; offsets of the new text shift by each edit.
  std::vector<TChangedLine> changed;
  long shift = 0;
  for (const auto& [token, to] : edits) {
    size_t before = token->Pos;
    size_t after = static_cast<size_t>(static_cast<long>(before) + shift);
    shift += static_cast<long>(to->size()) - static_cast<long>(token->Len);
    if (!changed.empty() && changed.back().Line == token->Line) {
      size_t start = text.rfind('\n', after);
      start = start == std::string::npos ? 0 : start + 1;
      size_t end = text.find('\n', after);
      changed.back().After = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
      continue;
    }
    auto lineOf = [](const std::string& s, size_t at) {
      size_t start = s.rfind('\n', at);
      start = start == std::string::npos ? 0 : start + 1;
      size_t end = s.find('\n', at);
      std::string line = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    };
    changed.push_back({token->Line, lineOf(fText, before), lineOf(text, after)});
  }
  for (TChangedLine& line : changed)
    if (!line.After.empty() && line.After.back() == '\r') line.After.pop_back();
  if (apply && !edits.empty()) {
    fText = std::move(text);
    Retokenize();
  }
  return changed;
}

bool TUnitSource::RenameField(const std::string& className, const std::string& oldName, const std::string& newName) {
  TClassBody body;
  if (!FindClass(className, body)) return false;
  std::vector<size_t> found = FieldTokens(fTokens, body.First, body.End, oldName);
  if (found.empty()) return false;
  Replace({found.front()}, newName);
  return true;
}

bool TUnitSource::RenameMethod(const std::string& className, const std::string& oldName, const std::string& newName) {
  TClassBody body;
  if (!FindClass(className, body)) return false;
  std::vector<size_t> found = MethodDeclTokens(fTokens, body.First, body.End, oldName);
  if (found.empty()) return false;
  std::vector<size_t> edits = {found.front()};
  // Implementation header: procedure TForm1.Name
  for (size_t i = 0; i + 3 < fTokens.size(); ++i) {
    if ((Is(fTokens[i], "procedure") || Is(fTokens[i], "function")) &&
        fTokens[i + 1].TokenKind == TPasToken::Identifier && SameIdent(fTokens[i + 1].Text, className) &&
        IsSym(fTokens[i + 2], ".") && fTokens[i + 3].TokenKind == TPasToken::Identifier &&
        SameIdent(fTokens[i + 3].Text, oldName))
      edits.push_back(i + 3);
  }
  Replace(edits, newName);
  return true;
}

}  // namespace zorv
