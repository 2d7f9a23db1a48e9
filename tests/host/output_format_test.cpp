// --format json and github of the commands over forms: every line at the line and column
// of its component's object in the form file, one JSON object a line, and the escapes
// that keep a value from ending or forging a line.
#include "host_fixture.h"

#include <sstream>
#include <vector>

#include "host/commands/form_batch.h"
#include "host/commands/output_format.h"
#include "tests/support/zorv_command.h"

using namespace zorv_test;

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // a form's CRLF line breaks
    lines.push_back(line);
  }
  return lines;
}

// What follows "name=" (a workflow command's property, up to , or ::) or "\"name\":" (a
// JSON member's value, up to , or }).
std::string Field(const std::string& line, const std::string& name, bool json) {
  const std::string key = json ? "\"" + name + "\":" : name + "=";
  size_t at = line.find(key);
  if (at == std::string::npos) return "";
  at += key.size();
  const size_t end = line.find_first_of(json ? ",}" : ",:", at);
  return line.substr(at, end - at);
}

// The line's text of that (1-based) number.
std::string LineOf(const std::string& text, int number) {
  const std::vector<std::string> lines = Lines(text);
  return number >= 1 && number <= static_cast<int>(lines.size()) ? lines[number - 1] : "";
}

struct FormatTest : ::testing::Test {
  ProjectCopy Project;
  std::string File(const std::string& name) const { return Project.File(name).string(); }
};

}  // namespace

// Each proposal is one annotation, at the line and column where its component's object
// starts in the .dfm, as the text format lists them.
TEST_F(FormatTest, GithubPutsEachRenameAtItsComponentsObjectInTheFormFile) {
  const CommandRun text = Zorv({"rename", File("Project1.dpr"), "--check"});
  const CommandRun github = Zorv({"rename", File("Project1.dpr"), "--check", "--format", "github"});
  EXPECT_EQ(github.Code, 1) << github.Err;
  int annotations = 0;
  for (const std::string& line : Lines(github.Out)) {
    if (line.rfind("::", 0) != 0) continue;
    ++annotations;
    ASSERT_EQ(line.rfind("::warning file=", 0), 0u) << line;
    const std::string file = Field(line, "file", false);
    const int number = std::stoi(Field(line, "line", false)), column = std::stoi(Field(line, "col", false));
    const std::string message = line.substr(line.rfind("::") + 2);
    const std::string current = message.substr(0, message.find(" -> "));
    EXPECT_NE(text.Out.find(file + ": " + message + "\n"), std::string::npos) << line;
    const std::string at = LineOf(Project.Read(fs::path(file).filename().string()), number).substr(column - 1);
    EXPECT_TRUE(at.rfind("object " + current + ":", 0) == 0 || at.rfind("inherited " + current + ":", 0) == 0)
        << line << " points at: " << at;
  }
  EXPECT_EQ(annotations, 38);
  EXPECT_NE(github.Out.find("38 change(s) in 5 form(s); --check: the forms need to change"), std::string::npos);
}

TEST_F(FormatTest, JsonIsOneObjectALineWithWhatTheTextLineSays) {
  const CommandRun run = Zorv({"rename", File("UMain.pas"), "--dry-run", "--format", "json"});
  EXPECT_EQ(run.Code, 0) << run.Err;
  const std::vector<std::string> lines = Lines(run.Out);
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) EXPECT_TRUE(line.front() == '{' && line.back() == '}') << line;
  const std::string dfm = Project.Read("UMain.dfm");
  bool button = false;
  for (const std::string& line : lines) {
    if (line.find("\"component\":\"Button1\"") == std::string::npos) continue;
    button = true;
    EXPECT_NE(line.find("\"kind\":\"change\",\"component\":\"Button1\",\"class\":\"TButton\",\"current\":\"Button1\","
                        "\"proposed\":\"btn_Button1\",\"text\":\"Button1 -> btn_Button1\"}"),
              std::string::npos)
        << line;
    EXPECT_EQ(LineOf(dfm, std::stoi(Field(line, "line", true))), "  object Button1: TButton") << line;
    EXPECT_EQ(Field(line, "column", true), "3");
  }
  EXPECT_TRUE(button) << run.Out;
  EXPECT_EQ(lines.back().rfind("{\"kind\":\"summary\",\"changes\":", 0), 0u) << lines.back();
}

// A binary form has no lines: the annotation names the file only, the JSON line says null.
TEST_F(FormatTest, ABinaryFormsComponentsHaveNoLine) {
  const std::string binary = std::string(ZORV_FIXTURES) + "/dfm/binary_cyrillic.dfm";
  const CommandRun json = Zorv({"inspect", binary, "--format", "json"});
  EXPECT_EQ(json.Code, 0) << json.Err;
  EXPECT_NE(json.Out.find("\"line\":null,\"column\":null,\"kind\":\"component\""), std::string::npos) << json.Out;
  const CommandRun github = Zorv({"inspect", binary, "--format", "github"});
  for (const std::string& line : Lines(github.Out)) EXPECT_EQ(line.find(",line="), std::string::npos) << line;
}

TEST_F(FormatTest, InspectGivesEachComponentWithItsValuesAndPlace) {
  const CommandRun run = Zorv({"inspect", File("UMain.dfm"), "--format", "json"});
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_NE(run.Out.find("{\"file\":\"" + zorv::ShownFileName(File("UMain.dfm")) +
                         "\",\"line\":98,\"column\":3,\"kind\":\"component\",\"component\":\"Button1\","
                         "\"class\":\"TButton\",\"class_chain\":[\"TButton\","),
            std::string::npos)
      << run.Out;
  EXPECT_NE(run.Out.find("\"OnClick\":\"Button1Click\""), std::string::npos);
  EXPECT_EQ(Zorv({"inspect", File("UMain.dfm"), "--format", "xml"}).Code, 2);
}

TEST(OutputFormat, EscapesKeepAValueInsideItsLine) {
  struct Case {
    std::string Text, Json, Message, Property;
  };
  const std::vector<Case> cases = {
      {"plain", "\"plain\"", "plain", "plain"},
      {"a\"b\\c", "\"a\\\"b\\\\c\"", "a\"b\\c", "a\"b\\c"},
      {"line\nbreak\r", "\"line\\nbreak\\r\"", "line%0Abreak%0D", "line%0Abreak%0D"},
      {"50% ::x", "\"50% ::x\"", "50%25 ::x", "50%25 %3A%3Ax"},
      {"a,b", "\"a,b\"", "a,b", "a%2Cb"},
      {"\x01\x7F", "\"\\u0001\\u007f\"", "\x01\x7F", "\x01\x7F"},
      {"Edição \xFF", "\"Edição \\ufffd\"", "Edição \xFF", "Edição \xFF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zorv::JsonString(c.Text), c.Json) << c.Text;
    EXPECT_EQ(zorv::GithubMessage(c.Text), c.Message) << c.Text;
    EXPECT_EQ(zorv::GithubProperty(c.Text), c.Property) << c.Text;
  }
}
