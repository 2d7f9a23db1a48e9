// Saving a designed form changes only the bytes of the change, whatever the file's
// encoding and line breaks.
#include "host_fixture.h"

using namespace zorv;
using namespace zorv_test;

namespace {

// One form file before and after the same edit. Each case runs as its own test, which opens the
// first text, makes the edit and compares the saved bytes with the second.
struct EncodingCase {
  const char* name;
  std::string dfm;     // the form file as found
  std::string saved;   // after renaming Edit1 to edtNome and setting Label1's caption
};

// The break follows the last line too, so each text ends with one.
std::string Lines(const std::vector<std::string>& lines, const std::string& br) {
  std::string out;
  for (const auto& l : lines) out += l + br;
  return out;
}

std::vector<EncodingCase> Cases() {
  const std::vector<std::string> before = {"object F: TF",           "  object Label1: TLabel", "    FocusControl = Edit1",
                                           "  end",                   "  object Edit1: TEdit",   "    Text = 'Ol\xE1'",
                                           "  end",                   "end"};
  // Takes the lines by value, so the list passed in stays as it was for the other uses. Indexes
  // count from zero: 2 is the reference, 4 the object and 5 its text.
  auto with = [](std::vector<std::string> lines, const std::string& text) {
    lines[2] = "    FocusControl = edtNome";
    lines[4] = "  object edtNome: TEdit";
    lines[5] = "    Text = " + text;
    return lines;
  };
  std::vector<std::string> utf8 = before;
  utf8[5] = "    Text = 'Ol\xC3\xA1'";
  std::vector<std::string> codes = before;
  codes[5] = "    Text = 'Ol'#225";
  // The same letter is expected in the form each file already uses: byte E3 in ANSI, C3 A3 after a
  // UTF-8 mark, and the code #227 where the file is plain ASCII.
  return {
      {"AnsiCrLf", Lines(before, "\r\n"), Lines(with(before, "'S\xE3o Paulo'"), "\r\n")},
      {"AnsiLf", Lines(before, "\n"), Lines(with(before, "'S\xE3o Paulo'"), "\n")},
      {"Utf8Bom", "\xEF\xBB\xBF" + Lines(utf8, "\r\n"), "\xEF\xBB\xBF" + Lines(with(utf8, "'S\xC3\xA3o Paulo'"), "\r\n")},
      {"AsciiCodes", Lines(codes, "\r\n"), Lines(with(codes, "'S'#227'o Paulo'"), "\r\n")},
  };
}

class FormEncodingTest : public IdeFixture, public ::testing::WithParamInterface<EncodingCase> {};

}  // namespace

TEST_P(FormEncodingTest, OnlyTheChangedBytesChange) {
  const EncodingCase& c = GetParam();
  Spit(Project.File("UEnc.pas"), "unit UEnc;\r\ninterface\r\ntype\r\n  TF = class(TForm)\r\n    Label1: TLabel;\r\n"
                                 "    Edit1: TEdit;\r\n  end;\r\nimplementation\r\nend.\r\n");
  Spit(Project.File("UEnc.dfm"), c.dfm);
  TModule& m = Open("UEnc.pas");
  ASSERT_NE(m.Form(), nullptr) << (Messages.empty() ? "" : Messages.back());
  // Saving before any edit shows that loading and saving alone do not convert the file.
  EXPECT_TRUE(m.Save(false, true));
  EXPECT_EQ(Project.Read("UEnc.dfm"), c.dfm);  // unchanged: untouched
  TFormEditor& form = *m.Form();
  ASSERT_TRUE(form.FindComponent("Edit1")->SetPropByName("Name", Variant("edtNome")));
  // The value is given in UTF-8 in each case; the save converts it to suit the file.
  ASSERT_TRUE(form.FindComponent("edtNome")->SetPropByName("Text", Variant("S\xC3\xA3o Paulo")));
  ASSERT_TRUE(m.Save(false, true));
  std::string saved = Project.Read("UEnc.dfm");
  EXPECT_EQ(saved, c.saved);
}

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Encodings, FormEncodingTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<EncodingCase>& info) { return info.param.name; });
