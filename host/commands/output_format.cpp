/*
 * Turns the --format option into a TOutputFormat and builds the pieces of the JSON and workflow
 * command lines. The Add overloads of TJsonLine encode their value and pass it to Member, which
 * joins the members into one body that Text wraps in braces. For positions, ObjectPath names a
 * component and TFormPlaces looks that name up in the parsed form file, keeping each document for
 * later calls.
 */
#include "host/commands/output_format.h"

#include <CLI/CLI.hpp>

#include "rtl/exceptions.h"
#include "rtl/text.h"
#include "vcl/dfm_document.h"

namespace zorv {

// The callback writes through a reference, so format must outlive the parsing of the command line.
void AddFormatOption(CLI::App& command, TOutputFormat& format) {
  command
      .add_option_function<std::string>(
          "--format",
          [&format](const std::string& given) {
            // The check below ignores case, so JSON is accepted too and has to be lowered before
            // comparing. It also refuses other words, which leaves only text for the last branch.
            const std::string name = LowerCase(given);
            format = name == "json" ? TOutputFormat::Json : name == "github" ? TOutputFormat::Github : TOutputFormat::Text;
          },
          "text (the default), json (one object a line) or github (annotations for CI at the component's line of "
          "the form file)")
      ->check(CLI::IsMember({"text", "json", "github"}, CLI::ignore_case));
}

// ---- JSON -------------------------------------------------------------------------------

std::string JsonString(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (size_t pos = 0; pos < text.size();) {
    // Unsigned, because a plain char may be negative and would then fail the 0x80 test.
    const unsigned char c = static_cast<unsigned char>(text[pos]);
    if (c >= 0x80) {
      const size_t start = pos;
      // NextUtf8Char moves pos past what it read, so a good character is copied byte for byte. A
      // malformed one is replaced by an escape.
      if (NextUtf8Char(text, pos) >= 0) out.append(text, start, pos - start);
      else out += "\\ufffd";
      continue;
    }
    ++pos;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// The name is escaped here, but json must already be valid JSON. A repeated name is not noticed
// and would be written twice.
TJsonLine& TJsonLine::Member(const std::string& name, const std::string& json) {
  if (!fBody.empty()) fBody += ",";
  fBody += JsonString(name) + ":" + json;
  return *this;
}

TJsonLine& TJsonLine::Add(const std::string& name, const std::string& value) { return Member(name, JsonString(value)); }
TJsonLine& TJsonLine::Add(const std::string& name, long long value) { return Member(name, std::to_string(value)); }
TJsonLine& TJsonLine::Add(const std::string& name, bool value) { return Member(name, value ? "true" : "false"); }
TJsonLine& TJsonLine::AddNull(const std::string& name) { return Member(name, "null"); }

TJsonLine& TJsonLine::Add(const std::string& name, const std::vector<std::string>& values) {
  std::string json;
  // An empty string still encodes as two quotes, so json is empty only before the first value and
  // the commas come out right. No values give [].
  for (const std::string& value : values) json += (json.empty() ? "" : ",") + JsonString(value);
  return Member(name, "[" + json + "]");
}

// Members keep their order and their values stay strings: from 1 to 2 becomes
// {"from":"1","to":"2"}.
TJsonLine& TJsonLine::Add(const std::string& name, const std::vector<std::pair<std::string, std::string>>& members) {
  TJsonLine object;
  for (const auto& [key, value] : members) object.Add(key, value);
  return Member(name, object.Text());
}

// ---- Workflow commands ------------------------------------------------------------------

std::string GithubMessage(const std::string& text) {
  std::string out;
  for (char c : text) {
    // One pass over the input, so the percent sign of an escape is not escaped again: 50% and a
    // line feed give 50%25%0A.
    if (c == '%') out += "%25";
    else if (c == '\r') out += "%0D";
    else if (c == '\n') out += "%0A";
    else out += c;
  }
  return out;
}

// The message escapes come first, as they contain neither colon nor comma; the other way round,
// the % of %3A would be escaped again.
std::string GithubProperty(const std::string& text) {
  std::string out;
  for (char c : GithubMessage(text)) {
    if (c == ':') out += "%3A";
    else if (c == ',') out += "%2C";
    else out += c;
  }
  return out;
}

// ---- Places in form files ---------------------------------------------------------------

TFormPlaces::TFormPlaces() = default;
// Defined here, where TDfmDocument is complete, because the header only declares it and unique_ptr
// needs the full type to delete it.
TFormPlaces::~TFormPlaces() = default;

// Walks up the owners and puts each name in front. A component that root does not own, directly or
// through others, gets the path from its topmost owner.
std::string ObjectPath(const TComponent* root, const TComponent* component) {
  std::string path;
  for (const TComponent* c = component; c && c != root; c = c->Owner())
    path = c->Name() + (path.empty() ? "" : "." + path);
  return path;
}

TFilePlace TFormPlaces::Of(const std::string& fileName, const std::string& bytes, const std::string& objectPath) {
  // Found by file name alone: on later calls the bytes are not looked at.
  auto found = fDocuments.find(fileName);
  if (found == fDocuments.end()) {
    std::unique_ptr<TDfmDocument> document;
    try {
      document = std::make_unique<TDfmDocument>(bytes, fileName);
    } catch (const Exception&) {
      // The form was read, so its bytes parse; a place is only a help to the reader.
    }
    // A file that did not parse is stored as null, so it is not tried again.
    found = fDocuments.emplace(fileName, std::move(document)).first;
  }
  const TDfmDocument* document = found->second.get();
  if (document == nullptr || document->Binary()) return {};
  const TDfmObject* object = document->FindObject(objectPath);
  if (object == nullptr) object = &document->Root();
  const std::string& text = document->Text();
  const size_t begin = object->KeywordRange.Begin;
  // Searches back from the character before the keyword; the test for 0 keeps the unsigned
  // subtraction from wrapping.
  const size_t lineStart = text.rfind('\n', begin == 0 ? 0 : begin - 1);
  // With a line break at 8 and the keyword at 11, the column is 11 - 8 - 1 = 2, returned as 3.
  // Columns count bytes, not characters.
  size_t column = lineStart == std::string::npos || begin == 0 ? begin : begin - lineStart - 1;
  // The first line's columns come after a byte order mark.
  if (lineStart == std::string::npos && text.rfind("\xEF\xBB\xBF", 0) == 0 && column >= 3) column -= 3;
  return {object->Line, static_cast<int>(column) + 1};
}

}  // namespace zorv
