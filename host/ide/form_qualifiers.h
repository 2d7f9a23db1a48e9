// What stands for a form (or frame) in code, so that `X.Edit1` follows a rename of the
// form's Edit1 wherever X is the form: its global variable, a variable, field, parameter,
// property or function result declared of the form's class (or of a class inheriting
// it), a component known to be one (a frame placed on a form), a cast `TForm1(Sender)` or
// `(Sender as TForm1)`.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/ide/pascal_source.h"

namespace zorv {

struct TFormQualifiers {
  std::string Variable;              // the form's global variable (Form1); empty for a frame
  std::vector<std::string> Classes;  // the form's class and the classes inheriting it
  std::vector<std::string> Holders;  // other names known to hold one: a frame's instances on forms
};

// The names the tokens declare of one of the classes: `A, B: TForm1` in a var section, a
// class, a record or a parameter list, `property P: TForm1`, `function F: TForm1`. A
// unit-qualified type (`UMain.TForm1`) counts too. Scopes are not told apart: a name
// declared so anywhere in the unit counts everywhere in it.
std::vector<std::string> NamesDeclaredOf(const std::vector<TPasToken>& tokens, const std::vector<std::string>& classes);

// Whether what stands before tokens[dot] (a `.`) is the form: a name among names, a cast
// `TForm1(...)` or `(... as TForm1)` to one of the classes.
bool StandsForForm(const std::vector<TPasToken>& tokens, size_t dot, const std::vector<std::string>& names,
                   const std::vector<std::string>& classes);

}  // namespace zorv
