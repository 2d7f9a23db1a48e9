// Object Pascal source as the designer sees it: the project's uses clause, a unit's form
// class, and the few edits a rename makes (a field, a method's declaration and its
// implementation header). Edits replace identifier bytes only; every other byte of the
// file is kept, whatever its encoding (identifiers are ASCII).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zorv {

struct TPasToken {
  enum Kind { Identifier, Number, String, Symbol };
  Kind TokenKind = Symbol;
  size_t Pos = 0;  // byte offset in the text
  size_t Len = 0;
  int Line = 1;
  std::string Text;  // the token's bytes; symbols of two characters (":=", "..") are one token
};

// Tokens of a source text; comments ({ }, (* *), //) and compiler directives are skipped.
std::vector<TPasToken> TokenizePascal(const std::string& text);

// Identifiers compare without regard to the case of letters a to z.
bool SameIdent(const std::string& a, const std::string& b);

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

// A unit's source text with the designer's edits.
class TUnitSource {
public:
  explicit TUnitSource(std::string text);
  const std::string& Text() const { return fText; }

  std::string UnitName() const;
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
  // strings and comments, standing alone or after `Self.` or `FormVariable.`, outside
  // the form class's declaration (its fields and methods are the designer's to rename).
  // renames: old → new names, applied at once (an old name is never renamed twice).
  // qualifiedOnly: only `FormVariable.Name` (another unit naming the form's components).
  // Returns each line changed; with apply false the text stays as it was.
  std::vector<TChangedLine> RenameReferences(const std::string& className, const std::string& formVariable,
                                             const std::vector<std::pair<std::string, std::string>>& renames,
                                             bool apply, bool qualifiedOnly = false);

private:
  struct TClassBody {
    size_t First = 0;  // token index after the class header
    size_t End = 0;    // token index of the closing `end`
  };
  bool FindClass(const std::string& className, TClassBody& body) const;
  void Replace(const std::vector<size_t>& tokenIndexes, const std::string& newName);
  void Retokenize() { fTokens = TokenizePascal(fText); }

  std::string fText;
  std::vector<TPasToken> fTokens;
};

}  // namespace zorv
