/*
 * Cuts Pascal project and unit source into a flat token list, answers questions about units and
 * classes from it, and renames identifiers without touching the text between them. Tokens are
 * views into the text they were cut from, so their order, offsets and lifetime matter throughout.
 * A single rename changes only its token and is queued; queries read tokens and so see it at once,
 * while Text and RenameReferences first flush the queue into a new text and point the tokens at
 * that. What a class declares is indexed when first asked for, then patched or dropped as
 * identifiers change.
 */
#include "host/ide/pascal_source.h"

#include <algorithm>

#include "host/ide/form_qualifiers.h"

#include "rtl/text.h"

namespace zorv {

namespace {

// Only ASCII counts. A byte above 127 outside comments and strings ends an identifier and becomes
// a one-byte Symbol token; taking the byte as unsigned keeps it from passing for a control
// character.
bool IsIdentStart(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsIdentChar(unsigned char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

// The kind is checked first, so a string whose content reads like a keyword does not match.
bool Is(const TPasToken& t, const char* word) {
  return t.TokenKind == TPasToken::Identifier && SameIdent(t.Text, word);
}
bool IsSym(const TPasToken& t, const char* sym) { return t.TokenKind == TPasToken::Symbol && t.Text == sym; }

}  // namespace

// Pascal ignores letter case in identifiers, so `button1` and `Button1` are the same name. The
// maps in this code get the same effect by using LowerCase keys.
bool SameIdent(std::string_view a, std::string_view b) { return SameText(a, b); }

// The returned tokens hold views into text, so the caller must keep its characters alive and in
// place. Comments and compiler directives in braces yield no tokens. Each pass moves i forward by
// at least one byte, so malformed input still ends.
std::vector<TPasToken> TokenizePascal(std::string_view text) {
  std::vector<TPasToken> tokens;
  size_t i = 0;
  int line = 1;
  const size_t n = text.size();
  // Block comments are skipped in one jump, so their line breaks are counted here. No token can
  // contain a line break, so the main loop and this helper together keep line exact.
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
      // A comment that is never closed swallows the rest of the text, and tokenizing ends there
      // without an error.
      size_t end = text.find('}', i + 1);
      end = end == std::string_view::npos ? n : end + 1;
      countLines(i, end);
      i = end;
      continue;
    }
    if (c == '(' && i + 1 < n && text[i + 1] == '*') {
      size_t end = text.find("*)", i + 2);
      end = end == std::string_view::npos ? n : end + 2;
      countLines(i, end);
      i = end;
      continue;
    }
    if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      while (i < n && text[i] != '\n') ++i;
      // The line break itself is left for the main loop, which counts it.
      continue;
    }
    TPasToken t;
    t.Pos = i;
    t.Line = line;
    // A leading '&' escapes a reserved word used as a name, and belongs to the token.
    if (IsIdentStart(c) || c == '&') {
      size_t j = i + 1;
      while (j < n && IsIdentChar(static_cast<unsigned char>(text[j]))) ++j;
      t.TokenKind = TPasToken::Identifier;
      t.Len = j - i;
    } else if ((c >= '0' && c <= '9') || c == '$') {
      size_t j = i + 1;
      // A dot belongs to the number unless another dot follows: `1.5` is one token, while `1..5`
      // gives `1`, `..` and `5`.
      while (j < n && (IsIdentChar(static_cast<unsigned char>(text[j])) || text[j] == '.') &&
             !(text[j] == '.' && j + 1 < n && text[j + 1] == '.'))
        ++j;
      t.TokenKind = TPasToken::Number;
      t.Len = j - i;
    } else if (c == '\'' || c == '#') {
      // A string: quoted parts and #nn codes glued together.
      size_t j = i;
      // `'it''s'#13#10'x'` comes out as one String token. A doubled quote stays inside its quoted
      // part, and the token keeps the raw spelling, quotes included.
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
        // Kept as one token, these pairs cannot be mistaken for the lone `:`, `.` or `=` that the
        // declaration readers look for.
        std::string_view two = text.substr(i, 2);
        if (two == ":=" || two == ".." || two == "<=" || two == ">=" || two == "<>") t.Len = 2;
      }
    }
    t.Text = text.substr(t.Pos, t.Len);
    // Only the view drops the '&'; Pos and Len go on covering it. `&Type` at offset 10 has Text
    // `Type`, Pos 10 and Len 5, and code that edits the text by offset has to allow for that
    // difference.
    if (t.TokenKind == TPasToken::Identifier && t.Text[0] == '&') t.Text.remove_prefix(1);
    i += t.Len;
    tokens.push_back(std::move(t));
  }
  return tokens;
}

// Reads the name after the opening keyword and the entries of the first `uses` clause. A text
// without such a clause gives an empty unit list, and a clause without its semicolon is read to
// the end of the text.
TProjectSource ParseProjectSource(const std::string& text) {
  TProjectSource project;
  std::vector<TPasToken> tokens = TokenizePascal(text);
  size_t i = 0;
  if (i + 1 < tokens.size() && (Is(tokens[i], "program") || Is(tokens[i], "library") || Is(tokens[i], "package")))
    project.ProgramName = std::string(tokens[i + 1].Text);
  for (; i < tokens.size(); ++i)
    if (Is(tokens[i], "uses")) break;
  if (i == tokens.size()) return project;
  ++i;
  // The form names sit in comments, which the tokenizer drops: read them from the text
  // between the end of an entry and the next comma or semicolon.
  while (i < tokens.size() && !IsSym(tokens[i], ";")) {
    TProjectUnit unit;
    // Stray tokens are stepped over, which keeps the loop moving on a malformed clause.
    if (tokens[i].TokenKind != TPasToken::Identifier) {
      ++i;
      continue;
    }
    unit.UnitName = std::string(tokens[i].Text);
    ++i;
    // Dotted unit names.
    while (i + 1 < tokens.size() && IsSym(tokens[i], ".") && tokens[i + 1].TokenKind == TPasToken::Identifier) {
      unit.UnitName += ".";
      unit.UnitName += tokens[i + 1].Text;
      i += 2;
    }
    // Where the entry ends in the text, not in the token list, since the form's comment has to be
    // searched for from there. An `in 'file'` part moves it further on below.
    size_t entryEnd = i < tokens.size() ? tokens[i - 1].Pos + tokens[i - 1].Len : text.size();
    if (i < tokens.size() && Is(tokens[i], "in") && i + 1 < tokens.size() &&
        tokens[i + 1].TokenKind == TPasToken::String) {
      std::string_view quoted = tokens[i + 1].Text;
      // A string that begins or ends with a #nn code is not a plain quoted path, and FileName
      // stays empty.
      if (quoted.size() >= 2 && quoted.front() == '\'' && quoted.back() == '\'') {
        std::string name(quoted.substr(1, quoted.size() - 2));
        size_t dq;
        while ((dq = name.find("''")) != std::string::npos) name.erase(dq, 1);
        unit.FileName = name;
      }
      entryEnd = tokens[i + 1].Pos + tokens[i + 1].Len;
      i += 2;
    }
    // The next token bounds the search. In `Unit1, Unit2 in 'Unit2.pas' {Form2}` the first brace
    // after Unit1 lies beyond the comma, so Unit1 gets no form name and Form2 goes to Unit2.
    size_t next = i < tokens.size() ? tokens[i].Pos : text.size();
    size_t open = text.find('{', entryEnd);
    if (open != std::string::npos && open < next) {
      size_t close = text.find('}', open);
      if (close != std::string::npos) {
        std::string comment = text.substr(open + 1, close - open - 1);
        // The form's name stands before the colon and its designer class after it: `{DataModule1:
        // TDataModule}` gives `DataModule1`.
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

// The tokens are views into the string that fText owns, so the string has to exist before they are
// cut. Holding it by pointer also lets Commit build a replacement while the old one is still
// alive.
TUnitSource::TUnitSource(std::string text)
    : fText(std::make_unique<std::string>(std::move(text))), fTokens(TokenizePascal(*fText)) {}

// Queued renames exist only in the tokens until Flush writes them out, so the text is brought up
// to date first. The next flush that has edits, or an applied RenameReferences, replaces the
// string and ends the returned reference.
const std::string& TUnitSource::Text() const {
  Flush();
  return *fText;
}

std::string TUnitSource::UnitName() const {
  if (fTokens.size() >= 2 && Is(fTokens[0], "unit")) return std::string(fTokens[1].Text);
  return {};
}

namespace {

// NoEnd is kept apart from None because it stops a search: None lets a later declaration of the
// same name be tried, NoEnd settles that the class has no usable body.
enum class TClassAt { None, Body, NoEnd };

// Whether the identifier at i (with three tokens after it) declares a class with a body:
// `Name = class(` ... or `Name = class` followed by a field or `end` (not `class of`, not
// a forward declaration `Name = class;`); NoEnd when its body never ends.
TClassAt ClassAt(const std::vector<TPasToken>& t, size_t i, size_t& first, size_t& end) {
  // The caller guarantees that i + 3 is a valid index. first and end are written only for Body:
  // first is the token after the class header, end the index of the closing `end`.
  if (!IsSym(t[i + 1], "=") || !Is(t[i + 2], "class")) return TClassAt::None;
  size_t k = i + 3;
  if (Is(t[k], "of") || IsSym(t[k], ";")) return TClassAt::None;
  if (IsSym(t[k], "(")) {
    while (k < t.size() && !IsSym(t[k], ")")) ++k;
    // Steps past the `)`. When the parenthesis never closes, k ends up beyond the list, the loop
    // below does not run, and the answer is NoEnd.
    ++k;
    if (k < t.size() && IsSym(t[k], ";")) return TClassAt::None;  // `class(TParent);` has no body
  }
  // A record type inside the body has an `end` of its own. In `R: record X: Integer; end; end` the
  // first `end` takes depth from 1 back to 0 and the second closes the class.
  int depth = 0;
  for (size_t j = k; j < t.size(); ++j) {
    if (Is(t[j], "record")) ++depth;
    if (Is(t[j], "end")) {
      if (depth == 0) {
        first = k;
        end = j;
        return TClassAt::Body;
      }
      --depth;
    }
  }
  return TClassAt::NoEnd;
}

// `Name = class(Parent` at i: the parent's token, or null.
const TPasToken* ParentAt(const std::vector<TPasToken>& t, size_t i) {
  // This needs one token more than ClassAt does, so it checks the range itself.
  if (i + 4 < t.size() && IsSym(t[i + 1], "=") && Is(t[i + 2], "class") && IsSym(t[i + 3], "(") &&
      t[i + 4].TokenKind == TPasToken::Identifier)
    return &t[i + 4];
  return nullptr;
}

}  // namespace

// Answers HasClass and ClassParent for a text from a single pass. Names are copied into the maps,
// so the text need not outlive the object.
TDeclaredClasses::TDeclaredClasses(std::string_view text) {
  const std::vector<TPasToken> t = TokenizePascal(text);
  // The first declaration of each name decides, as a search from the start would.
  for (size_t i = 0; i + 3 < t.size(); ++i) {
    if (t[i].TokenKind != TPasToken::Identifier || !IsSym(t[i + 1], "=") || !Is(t[i + 2], "class")) continue;
    const std::string key = LowerCase(t[i].Text);
    // Taken before the body is looked at, so `TForm1 = class(TForm);` records a parent although it
    // has no body. emplace leaves an earlier parent in place.
    if (const TPasToken* parent = ParentAt(t, i)) fParents.emplace(key, std::string(parent->Text));
    if (fHasClass.count(key)) continue;
    size_t first = 0, end = 0;
    const TClassAt at = ClassAt(t, i, first, end);
    // None is not stored, so a forward declaration `TForm1 = class;` does not hide the full one
    // further down. NoEnd is stored as false and does settle the name.
    if (at != TClassAt::None) fHasClass.emplace(key, at == TClassAt::Body);
  }
}

bool TDeclaredClasses::HasClass(const std::string& className) const {
  auto it = fHasClass.find(LowerCase(className));
  return it != fHasClass.end() && it->second;
}

std::string TDeclaredClasses::ClassParent(const std::string& className) const {
  auto it = fParents.find(LowerCase(className));
  return it == fParents.end() ? std::string() : it->second;
}

// Scans from the start and stops at the first declaration that has a body or lacks its end. body
// is filled only when the result is true.
bool TUnitSource::FindClass(const std::string& className, TClassBody& body) const {
  for (size_t i = 0; i + 3 < fTokens.size(); ++i) {
    if (fTokens[i].TokenKind != TPasToken::Identifier || !SameIdent(fTokens[i].Text, className)) continue;
    switch (ClassAt(fTokens, i, body.First, body.End)) {
      case TClassAt::None:
        continue;
      case TClassAt::Body:
        return true;
      case TClassAt::NoEnd:
        return false;
    }
  }
  return false;
}

bool TUnitSource::MentionsAny(const std::vector<std::string>& names) const {
  // The set is built on the first question and then only added to: a rename inserts the new name
  // and leaves the old one. So true can be out of date for a name renamed away, but false means
  // the name does not occur as an identifier.
  if (!fMentioned) {
    fMentioned = std::make_unique<std::unordered_set<std::string>>();
    for (const TPasToken& t : fTokens)
      if (t.TokenKind == TPasToken::Identifier) fMentioned->insert(LowerCase(t.Text));
  }
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return fMentioned->count(LowerCase(n)); });
}

bool TUnitSource::HasClass(const std::string& className) const { return ClassIndex(className).Found; }

std::string TUnitSource::ClassParent(const std::string& className) const {
  for (size_t i = 0; i + 4 < fTokens.size(); ++i)
    if (fTokens[i].TokenKind == TPasToken::Identifier && SameIdent(fTokens[i].Text, className))
      if (const TPasToken* parent = ParentAt(fTokens, i)) return std::string(parent->Text);
  return {};
}

namespace {

// Field identifiers in a class body: identifier lists that begin a declaration (after
// `;`, the class header or a visibility word) and end with `:`.
template <typename Sink>
void ForEachField(const std::vector<TPasToken>& t, size_t first, size_t end, Sink&& sink) {
  // True where a declaration may begin. For `A, B: TButton;` the sink gets the tokens of A and B,
  // then nothing counts until the semicolon, so the type name is not taken for a field.
  bool atStart = true;
  int parens = 0;
  for (size_t i = first; i < end; ++i) {
    if (IsSym(t[i], "(") || IsSym(t[i], "[")) ++parens;
    if (IsSym(t[i], ")") || IsSym(t[i], "]")) --parens;
    // Parameter lists and array bounds hold colons, commas and semicolons of their own, which must
    // not start or end a declaration.
    if (parens > 0) continue;
    if (atStart && t[i].TokenKind == TPasToken::Identifier && !Is(t[i], "procedure") && !Is(t[i], "function") &&
        !Is(t[i], "property") && !Is(t[i], "constructor") && !Is(t[i], "destructor") && !Is(t[i], "class")) {
      // A visibility word leaves atStart set, because a field may follow it directly without a
      // semicolon.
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
      // Without the colon the identifiers were not a field list, and nothing is reported.
      if (j < end && IsSym(t[j], ":"))
        for (size_t k : idents) sink(k);
      atStart = false;
      i = j;
      continue;
    }
    atStart = IsSym(t[i], ";");
  }
}

// The name token of each `procedure Name` / `function Name` declaration in a class body.
template <typename Sink>
void ForEachMethodDecl(const std::vector<TPasToken>& t, size_t first, size_t end, Sink&& sink) {
  for (size_t i = first; i + 1 < end; ++i) {
    // The third token tells a method from a procedural type: in `OnDone: procedure of object;` the
    // word `of` follows `procedure`, but neither `(`, `;` nor `:` comes next, so it is passed
    // over.
    if ((Is(t[i], "procedure") || Is(t[i], "function")) && t[i + 1].TokenKind == TPasToken::Identifier &&
        i + 2 < t.size() && (IsSym(t[i + 2], "(") || IsSym(t[i + 2], ";") || IsSym(t[i + 2], ":")))
      sink(i + 1);
  }
}

// The words the class index reads the declarations by: a rename to or from one of them
// changes what is declared, and the index is found again.
bool IsDeclarationWord(std::string_view name) {
  static const char* const words[] = {"class",    "of",          "record",     "end",     "procedure", "function",
                                      "property", "constructor", "destructor", "private", "protected", "public",
                                      "published", "strict",     "var"};
  return std::any_of(std::begin(words), std::end(words), [&](const char* w) { return SameIdent(name, w); });
}

// Moves a token's entry in a name index from its old name to its new one, in text order.
void MoveEntry(std::unordered_map<std::string, std::vector<size_t>>& index, size_t token, std::string_view from,
               std::string_view to) {
  // The token is absent from most indexes it is offered to, and then nothing changes. An emptied
  // list is removed, so a name that is gone reads as not declared.
  auto it = index.find(LowerCase(from));
  if (it == index.end()) return;
  auto at = std::find(it->second.begin(), it->second.end(), token);
  if (at == it->second.end()) return;
  it->second.erase(at);
  if (it->second.empty()) index.erase(it);
  std::vector<size_t>& now = index[LowerCase(to)];
  // Inserting at the upper bound keeps the list ascending; the rename methods rely on front()
  // being the first declaration in the text.
  now.insert(std::upper_bound(now.begin(), now.end(), token), token);
}

const std::vector<size_t>* Named(const std::unordered_map<std::string, std::vector<size_t>>& index,
                                 const std::string& name) {
  auto it = index.find(LowerCase(name));
  return it == index.end() || it->second.empty() ? nullptr : &it->second;
}

}  // namespace

const TUnitSource::TClassIndex& TUnitSource::ClassIndex(const std::string& className) const {
  const std::string key = LowerCase(className);
  // A class that was not found is cached too, with Found false. The returned reference stays good
  // while other classes are added, as unordered_map keeps its elements in place, but not after
  // fClasses is cleared.
  if (auto it = fClasses.find(key); it != fClasses.end()) return it->second;
  TClassIndex index;
  index.Found = FindClass(className, index.Body);
  if (index.Found) {
    const std::vector<TPasToken>& t = fTokens;
    // The lists hold token indexes, not offsets, so they survive a change of the text: Commit
    // moves tokens but neither adds nor removes any.
    ForEachField(t, index.Body.First, index.Body.End, [&](size_t k) { index.Fields[LowerCase(t[k].Text)].push_back(k); });
    ForEachMethodDecl(t, index.Body.First, index.Body.End,
                      [&](size_t k) { index.Methods[LowerCase(t[k].Text)].push_back(k); });
    // Implementation headers: procedure TForm1.Name
    for (size_t i = 0; i + 3 < t.size(); ++i)
      if ((Is(t[i], "procedure") || Is(t[i], "function")) && t[i + 1].TokenKind == TPasToken::Identifier &&
          SameIdent(t[i + 1].Text, className) && IsSym(t[i + 2], ".") && t[i + 3].TokenKind == TPasToken::Identifier)
        index.Headers[LowerCase(t[i + 3].Text)].push_back(i + 3);
  }
  return fClasses.emplace(key, std::move(index)).first->second;
}

bool TUnitSource::HasField(const std::string& className, const std::string& field) const {
  return Named(ClassIndex(className).Fields, field) != nullptr;
}

bool TUnitSource::HasMethod(const std::string& className, const std::string& method) const {
  return Named(ClassIndex(className).Methods, method) != nullptr;
}

// Changes what the token reads as and queues it for Flush. Pos and Len keep describing the old
// spelling in *fText, which Flush needs in order to cut it out.
void TUnitSource::SetIdent(size_t token, const std::string& name) {
  const std::string_view old = fTokens[token].Text;
  // The cached indexes can be patched only if the rename leaves the structure of declarations
  // alone. A keyword on either side, or the name of an indexed class, could change which classes,
  // members or headers exist, so all indexes are dropped and built again on demand.
  bool keep = !IsDeclarationWord(old) && !IsDeclarationWord(name);
  for (const auto& [cls, index] : fClasses)
    if (SameIdent(cls, old) || SameIdent(cls, name)) keep = false;
  if (!keep) fClasses.clear();
  for (auto& [cls, index] : fClasses) {
    MoveEntry(index.Fields, token, old, name);
    MoveEntry(index.Methods, token, old, name);
    MoveEntry(index.Headers, token, old, name);
  }
  if (fMentioned) fMentioned->insert(LowerCase(name));
  fNames.push_back(name);
  // The token now views the string stored in fNames, so that container must not move its elements
  // as it grows: earlier renamed tokens still point into it.
  fTokens[token].Text = fNames.back();
  fEdited.push_back(token);
}

// Builds the text with the edits applied and changes nothing in the object. The edits must be in
// ascending token order without duplicates, since the copying only runs forward.
std::string TUnitSource::EditedText(const std::vector<TEdit>& edits) const {
  const std::string& old = *fText;
  size_t size = old.size();
  // Skip counts leading bytes of the token that stay. Renaming `Button1` to `OkBtn` takes off 7
  // and adds 5, so the text shrinks by 2.
  for (const TEdit& e : edits) size = size - (fTokens[e.Token].Len - e.Skip) + e.Name.size();
  std::string text;
  text.reserve(size);
  size_t from = 0;
  for (const TEdit& e : edits) {
    const TPasToken& t = fTokens[e.Token];
    text.append(old, from, t.Pos + e.Skip - from);
    text.append(e.Name);
    from = t.Pos + t.Len;
  }
  text.append(old, from, std::string::npos);
  return text;
}

// Makes text the current one and moves the tokens onto it. It must be what EditedText returned for
// these same edits. Line is left alone, which is right only as long as no new name contains a line
// break.
void TUnitSource::Commit(std::string text, const std::vector<TEdit>& edits) const {
  auto edited = std::make_unique<std::string>(std::move(text));
  size_t shift = 0;  // bytes added before the token, modulo 2^N: removals wrap around
  auto edit = edits.begin();
  for (size_t i = 0; i < fTokens.size(); ++i) {
    TPasToken& t = fTokens[i];
    t.Pos += shift;
    if (edit != edits.end() && edit->Token == i) {
      const size_t len = edit->Skip + edit->Name.size();
      // With `Button1` becoming `OkBtn`, 5 - 7 wraps to 2^N - 2, and adding that to a later
      // token's Pos of 20 wraps again to give 18. The edited token itself moves only by the shift
      // of those before it.
      shift += len - t.Len;
      t.Len = len;
      ++edit;
    }
    // The view as the tokenizer makes it: an escaped identifier's without its '&'.
    const size_t escape = t.TokenKind == TPasToken::Identifier && t.Len > 0 && (*edited)[t.Pos] == '&' ? 1 : 0;
    t.Text = std::string_view(*edited).substr(t.Pos + escape, t.Len - escape);
  }
  // The old string is freed here, after the views have been pointed at the new one.
  fText = std::move(edited);
}

void TUnitSource::Flush() const {
  if (fEdited.empty()) return;
  // Tokens were queued in the order of the renames, and one renamed twice is listed twice. Sorting
  // and removing duplicates gives EditedText its order; the token's Text already holds the last
  // name.
  std::sort(fEdited.begin(), fEdited.end());
  fEdited.erase(std::unique(fEdited.begin(), fEdited.end()), fEdited.end());
  std::vector<TEdit> edits;
  edits.reserve(fEdited.size());
  for (size_t k : fEdited) {
    const TPasToken& t = fTokens[k];
    // The escape is kept here: `&Type` renamed to `Kind` is written as `&Kind`. RenameReferences
    // replaces the '&' as well.
    edits.push_back({k, t.Len > 0 && (*fText)[t.Pos] == '&' ? size_t{1} : size_t{0}, t.Text});
  }
  Commit(EditedText(edits), edits);
  // Until Commit is done, the renamed tokens view into fNames, so it can be emptied only now.
  fNames.clear();
  fEdited.clear();
}

std::vector<TUnitSource::TChangedLine> TUnitSource::RenameReferences(
    const std::string& className, const TFormQualifiers& form,
    const std::vector<std::pair<std::string, std::string>>& renames, bool apply, bool qualifiedOnly) {
  // The edits below are worked out from offsets in *fText, which must therefore match what the
  // tokens say.
  Flush();
  TClassBody body;
  const bool hasClass = !className.empty() && FindClass(className, body);
  // The new name of each old one (the first pair naming it), by its lower-case name.
  std::unordered_map<std::string, const std::string*> renamed;
  for (const auto& [from, to] : renames) renamed.emplace(LowerCase(from), &to);
  std::vector<std::string> formNames = NamesDeclaredOf(fTokens, form.Classes);
  formNames.insert(formNames.end(), form.Holders.begin(), form.Holders.end());
  if (!form.Variable.empty()) formNames.push_back(form.Variable);
  std::vector<TEdit> edits;
  for (size_t i = 0; i < fTokens.size(); ++i) {
    // Declarations in the class body are left to RenameField and RenameMethod.
    if (hasClass && i >= body.First && i <= body.End) continue;
    const TPasToken& t = fTokens[i];
    if (t.TokenKind != TPasToken::Identifier) continue;
    // Each token is looked up once by its present name, so renames do not chain: the pairs A to B
    // and B to A swap the two names.
    auto rename = renamed.find(LowerCase(t.Text));
    if (rename == renamed.end()) continue;
    if (i > 0 && IsSym(fTokens[i - 1], ".")) {
      // Only a qualifier standing for the form itself: another object's member keeps its name.
      const bool isSelf = i >= 2 && Is(fTokens[i - 2], "Self");
      // i - 1 is the dot. `Self.Button1` is accepted on its own account unless qualifiedOnly is
      // set, and then StandsForForm alone decides; bare names are left out in that mode too.
      if (!StandsForForm(fTokens, i - 1, formNames, form.Classes) && (qualifiedOnly || !isSelf)) continue;
    } else if (qualifiedOnly) {
      continue;
    }
    // The whole token, its escape too.
    edits.push_back({i, 0, *rename->second});
  }
  if (edits.empty()) return {};
  const std::string& old = *fText;
  std::string text = EditedText(edits);

  // The lines touched, before and after; offsets of the new text shift by each edit.
  std::vector<TChangedLine> changed;
  long shift = 0;
  auto lineOf = [](const std::string& s, size_t at) {
    size_t start = s.rfind('\n', at);
    start = start == std::string::npos ? 0 : start + 1;
    size_t end = s.find('\n', at);
    std::string line = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  };
  for (const TEdit& e : edits) {
    const TPasToken& token = fTokens[e.Token];
    size_t before = token.Pos;
    // Offset of the same token in the new text. If an earlier edit made the text 2 bytes shorter,
    // a token at 30 is found at 28.
    size_t after = static_cast<size_t>(static_cast<long>(before) + shift);
    shift += static_cast<long>(e.Name.size()) - static_cast<long>(token.Len);
    // Edits run in text order, so comparing with the last entry is enough to give a line with
    // several renames a single entry.
    if (!changed.empty() && changed.back().Line == token.Line) {
      size_t start = text.rfind('\n', after);
      start = start == std::string::npos ? 0 : start + 1;
      size_t end = text.find('\n', after);
      changed.back().After = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
      continue;
    }
    changed.push_back({token.Line, lineOf(old, before), lineOf(text, after)});
  }
  for (TChangedLine& line : changed)
    if (!line.After.empty() && line.After.back() == '\r') line.After.pop_back();
  // Without apply this is a preview: the changed lines are returned and the text keeps its old
  // names. The lines are copies, so they stay valid when Commit frees the old text.
  if (apply) {
    Commit(std::move(text), edits);
    // Any identifier outside the form class may have changed, another class's members too.
    fClasses.clear();
    if (fMentioned)
      for (const TEdit& e : edits) fMentioned->insert(LowerCase(e.Name));
  }
  return changed;
}

// Renames the declaration only; uses of the field elsewhere are the business of RenameReferences.
// False means the class or the field was not found, and nothing has changed.
bool TUnitSource::RenameField(const std::string& className, const std::string& oldName, const std::string& newName) {
  const std::vector<size_t>* found = Named(ClassIndex(className).Fields, oldName);
  if (!found) return false;
  SetIdent(found->front(), newName);
  return true;
}

bool TUnitSource::RenameMethod(const std::string& className, const std::string& oldName, const std::string& newName) {
  const TClassIndex& index = ClassIndex(className);
  const std::vector<size_t>* found = Named(index.Methods, oldName);
  if (!found) return false;
  // The indexes are copied out first, because SetIdent may move entries or clear fClasses, which
  // would leave index and found dangling in the middle of the loop. Declaration and implementation
  // headers change together so that they go on matching.
  std::vector<size_t> edits = {found->front()};
  if (const std::vector<size_t>* headers = Named(index.Headers, oldName))
    edits.insert(edits.end(), headers->begin(), headers->end());
  for (size_t k : edits) SetIdent(k, newName);
  return true;
}

}  // namespace zorv
