// A quick look at a unit's source, without its tokens: the classes it may declare
// (`TForm2 = class(TForm1)`), their ancestors, and the names before a dot in its code
// (`Form2.Button1`). Comments and quoted text are passed over. It finds every
// declaration the unit's full reading finds and may find more (a forward declaration,
// `class of`): what it finds is where to look, not an answer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zorv {

struct TSourceClasses {
  std::vector<std::string> Declared;  // lower case
  std::vector<std::string> Parents;   // lower case
  std::vector<std::string> Dotted;    // lower case; only when asked for
  // With the dotted names: the types of declarations (`F: TForm1`) and the names before
  // a '(' (a cast `TForm1(Sender)`), which may reach a form's components through its class.
  std::vector<std::string> Typed;  // lower case
};

TSourceClasses ScanSourceClasses(std::string_view text, bool dotted = false);

}  // namespace zorv
