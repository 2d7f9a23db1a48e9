// The output formats of the commands over forms (--format text|json|github):
// - text: the lines as a person reads them ("FILE: text");
// - json: one object a line, for editors and scripts;
// - github: workflow commands ("::warning file=F,line=L,col=C::text") that CI services
//   show as annotations at the component's line of the form file.
// Also where a component's object stands in its form file, for the last two.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vcl/classes.h"

namespace CLI {
class App;
}

class TDfmDocument;

namespace zorv {

enum class TOutputFormat { Text, Json, Github };

// Adds --format text|json|github to a command.
void AddFormatOption(CLI::App& command, TOutputFormat& format);

// A JSON object written one member at a time, on one line.
class TJsonLine {
public:
  TJsonLine& Add(const std::string& name, const std::string& value);
  TJsonLine& Add(const std::string& name, const char* value) { return Add(name, std::string(value)); }
  TJsonLine& Add(const std::string& name, long long value);
  TJsonLine& Add(const std::string& name, int value) { return Add(name, static_cast<long long>(value)); }
  TJsonLine& Add(const std::string& name, bool value);
  TJsonLine& AddNull(const std::string& name);
  TJsonLine& Add(const std::string& name, const std::vector<std::string>& values);
  TJsonLine& Add(const std::string& name, const std::vector<std::pair<std::string, std::string>>& members);
  // The object, "{...}" without a line break.
  std::string Text() const { return "{" + fBody + "}"; }

private:
  TJsonLine& Member(const std::string& name, const std::string& json);
  std::string fBody;
};

// A JSON string literal of text (UTF-8; a byte that is no UTF-8 reads as U+FFFD).
std::string JsonString(const std::string& text);
// Text as the message of a workflow command (%, CR and LF escaped), and as the value of
// one of its properties (also : and ,).
std::string GithubMessage(const std::string& text);
std::string GithubProperty(const std::string& text);

// Where an object stands in a form file: its line and column (both from 1) in a text
// form; 0 for a binary form, which has no lines.
struct TFilePlace {
  int Line = 0;
  int Column = 0;
};

// A component's name in its form file: "" for the root, "Button1", "Frame1.Edit1" for a
// component of a frame placed on the form.
std::string ObjectPath(const TComponent* root, const TComponent* component);

// The objects of form files, each file parsed once, from the bytes it held when read.
class TFormPlaces {
public:
  TFormPlaces();
  ~TFormPlaces();
  // The place of the object of that name in the form file whose bytes (as read) are
  // given (ObjectPath); a name the file does not write gives the root's object, a file
  // that does not parse no place.
  TFilePlace Of(const std::string& fileName, const std::string& bytes, const std::string& objectPath);

private:
  std::map<std::string, std::unique_ptr<TDfmDocument>> fDocuments;
};

}  // namespace zorv
