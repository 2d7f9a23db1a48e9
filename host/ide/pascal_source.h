// Object Pascal source as the designer sees it: the project's uses clause, a unit's form
// class, and the few edits a rename makes (a field, a method's declaration and its
// implementation header). Edits replace identifier bytes only; every other byte of the
// file is kept, whatever its encoding (identifiers are ASCII).
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zorv {

struct TFormQualifiers;

struct TPasToken {
  enum Kind : unsigned char { Identifier, Number, String, Symbol };
  Kind TokenKind = Symbol;
  int Line = 1;
  size_t Pos = 0;  // byte offset in the text
  size_t Len = 0;
  // The token's bytes, a view into the text it was read from (an escaped identifier's
  // without its '&'); symbols of two characters (":=", "..") are one token.
  std::string_view Text;
};

// Tokens of a source text; comments ({ }, (* *), //) and compiler directives are skipped.
// The tokens' texts are views into text: valid as long as it is, unchanged.
std::vector<TPasToken> TokenizePascal(std::string_view text);
std::vector<TPasToken> TokenizePascal(std::string&& text) = delete;  // the views would outlive it

// Identifiers compare without regard to the case of letters a to z.
bool SameIdent(std::string_view a, std::string_view b);

// One unit of a project's uses clause: `Unit1 in 'Unit1.pas' {Form1}`.
struct TProjectUnit {
  std::string UnitName;
  std::string FileName;  // as written (may use '\'); empty for units found on the search path
  std::string FormName;  // from the comment: "Form1" of {Form1} or of {DM: TDataModule}
};

// The project's name (`program Project1;`) and its uses clause.
struct TProjectSource {
  std::string ProgramName;
  std::vector<TProjectUnit> Units;
};
TProjectSource ParseProjectSource(const std::string& text);

// The classes a unit declares, found in one pass over its tokens, which are not kept: a
// class's unit and parent are looked up in every unit of a project.
class TDeclaredClasses {
public:
  explicit TDeclaredClasses(std::string_view text);
  // As TUnitSource's of the same text.
  bool HasClass(const std::string& className) const;
  std::string ClassParent(const std::string& className) const;

private:
  std::unordered_map<std::string, std::string> fParents;  // by lower-case class name
  std::unordered_map<std::string, bool> fHasClass;        // each class name found, whether with a body
};

// A unit's source text with the designer's edits. The text is tokenized once: a rename
// of a field or a method changes its tokens' names and is written into the text when the
// text is next asked for, so a run of renames costs one pass over the text, not one each.
class TUnitSource {
public:
  explicit TUnitSource(std::string text);
  // The text with every edit made so far.
  const std::string& Text() const;

  std::string UnitName() const;
  // Whether an identifier of the code is one of names (letter case ignored): false when
  // it surely is not (a name renamed away may still count).
  bool MentionsAny(const std::vector<std::string>& names) const;
  // Parent class of `ClassName = class(Parent)`; empty when the class is not declared.
  std::string ClassParent(const std::string& className) const;
  bool HasClass(const std::string& className) const;
  bool HasField(const std::string& className, const std::string& field) const;
  bool HasMethod(const std::string& className, const std::string& method) const;

  // Renames the field (`Button1: TButton;`, also in a list `A, Button1: TButton;`) in
  // the class declaration. False when the class has no such field.
  bool RenameField(const std::string& className, const std::string& oldName, const std::string& newName);
  // Renames a method in the class declaration and its implementation header
  // (`procedure TForm1.Button1Click(`). Calls in code are left alone. False when the
  // class declares no such method.
  bool RenameMethod(const std::string& className, const std::string& oldName, const std::string& newName);

  // A line of code that a rename of references changed, as it was and as it became.
  struct TChangedLine {
    int Line = 0;
    std::string Before;
    std::string After;
  };
  // Renames the references to the form's components in the code: identifiers outside
  // strings and comments, standing alone or after `Self.` or after what stands for the
  // form (form_qualifiers.h: its variable, a name declared of its class, a cast),
  // outside the form class's declaration (its fields and methods are the designer's to
  // rename). renames: old → new names, applied at once (an old name is never renamed
  // twice). qualifiedOnly: only `Form.Name` (another unit naming the form's components).
  // Returns each line changed; with apply false the text stays as it was.
  std::vector<TChangedLine> RenameReferences(const std::string& className, const TFormQualifiers& form,
                                             const std::vector<std::pair<std::string, std::string>>& renames,
                                             bool apply, bool qualifiedOnly = false);

private:
  struct TClassBody {
    size_t First = 0;  // token index after the class header
    size_t End = 0;    // token index of the closing `end`
  };
  // A class's declaration and the tokens that name its members, by lower-case name, each
  // list in the order of the text: found once, kept as renames change the names.
  struct TClassIndex {
    bool Found = false;
    TClassBody Body;
    std::unordered_map<std::string, std::vector<size_t>> Fields, Methods, Headers;
  };
  // A new name for the bytes of a token from Skip on (an escaped identifier keeps its '&').
  struct TEdit {
    size_t Token = 0;
    size_t Skip = 0;
    std::string_view Name;
  };
  bool FindClass(const std::string& className, TClassBody& body) const;
  const TClassIndex& ClassIndex(const std::string& className) const;
  // Gives a token a new name now; the text follows at the next Flush.
  void SetIdent(size_t token, const std::string& name);
  void Flush() const;
  // The text with the edits (in token order) made, in one pass.
  std::string EditedText(const std::vector<TEdit>& edits) const;
  // Takes that text, moving the tokens to their places in it.
  void Commit(std::string text, const std::vector<TEdit>& edits) const;

  // On the heap, so that the tokens' views stay valid when the source is moved.
  mutable std::unique_ptr<std::string> fText;
  mutable std::vector<TPasToken> fTokens;
  mutable std::deque<std::string> fNames;  // the new names of edited tokens, which their views show
  mutable std::vector<size_t> fEdited;     // tokens renamed since the last Flush
  mutable std::unordered_map<std::string, TClassIndex> fClasses;  // by lower-case class name
  // The identifiers of the code in lower case, once asked for; names given since are added.
  mutable std::unique_ptr<std::unordered_set<std::string>> fMentioned;
};

}  // namespace zorv
