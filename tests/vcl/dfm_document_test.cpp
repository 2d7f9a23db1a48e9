// The edit model over a form file's own text: unchanged saves are byte-identical in
// every encoding, and each kind of edit changes only the bytes it must.
#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "vcl/dfm_binary.h"
#include "vcl/dfm_document.h"
#include "vcl/dfm_encoding.h"
#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "tests/support/expect_raises.h"
#include "tests/support/temp_folder.h"

namespace {

// Edits form files through TDfmDocument and compares the resulting text with the original in which
// only the expected pieces were replaced, so a stray changed byte shows up. Edits go in through
// SetProperty, RemoveProperty and the rename calls; Text() then gives the result, Modified() tells
// whether it differs from what was loaded or saved, and Save or SaveAs writes it. Refused edits
// raise and must leave both the text and the modified flag alone. Saving happens in temporary
// folders, so the fixture files are only read.
std::string FixturePath(const std::string& name) { return std::string(ZORV_FIXTURES) + "/dfm/" + name; }

// The parameter is a file name in the fixture folder, and the copy is saved under the same name.
class DfmUnchangedSave : public testing::TestWithParam<const char*> {};

TEST_P(DfmUnchangedSave, IsByteIdentical) {
  // The bytes are read apart from the document, so the comparison does not depend on how the
  // document decodes them.
  std::string original = ReadFileBytes(FixturePath(GetParam()));
  TDfmDocument doc = TDfmDocument::LoadFromFile(FixturePath(GetParam()));
  EXPECT_FALSE(doc.Modified());
  const zorv_test::TempFolder folder;
  std::string copy = folder.File(GetParam());
  doc.SaveAs(copy);
  EXPECT_EQ(ReadFileBytes(copy), original);
}

INSTANTIATE_TEST_SUITE_P(Encodings, DfmUnchangedSave,
                         testing::Values("encoding_ansi.dfm", "encoding_codes.dfm", "encoding_utf8.dfm",
                                         "encoding_utf8_bom.dfm", "encoding_wide_codes_lf.dfm", "every_value.dfm",
                                         "binary_cyrillic.dfm"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

// A small form in LF line breaks for readable expectations; CRLF files are covered below.
const char* kForm =
    "object Form1: TForm1\n"
    "  Left = 192\n"
    "  Caption = 'Main'\n"
    "  OnCreate = FormCreate\n"
    "  object Label1: TLabel\n"
    "    Caption = \n"
    "      'A long caption that the IDE wrote over two lines because it is lo' +\n"
    "      'ng'\n"
    "    FocusControl = Button1\n"
    "  end\n"
    "  object Button1: TButton\n"
    "    Caption = 'OK'\n"
    "    OnClick = Button1Click\n"
    "    OnEnter = SharedEnter\n"
    "  end\n"
    "  object Panel1: TPanel\n"
    "    object DBEdit1: TDBEdit\n"
    "      DataField = 'Button1'\n"
    "      DataSource = DM.dsButton1\n"
    "      OnExit = Button1Click\n"
    "    end\n"
    "  end\n"
    "end\n";

struct EditCase {
  const char* name;
  std::function<void(TDfmDocument&)> edit;
  // Replacements on kForm giving the expected text: {old, new} pairs, each applied once.
  std::vector<std::pair<std::string, std::string>> diff;
};
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class DfmEdit : public testing::TestWithParam<EditCase> {};

TEST_P(DfmEdit, ChangesOnlyTheBytesItMust) {
  TDfmDocument doc(kForm, "Unit1.dfm");
  GetParam().edit(doc);
  std::string expected = kForm;
  for (const auto& [from, to] : GetParam().diff) {
    // The search starts from the beginning and takes the first match, in a text that already holds
    // the earlier replacements. Each old text must therefore be long enough to pick its place:
    // "Button1" alone would hit the FocusControl line before the object line.
    size_t at = expected.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    expected.replace(at, from.size(), to);
  }
  // Comparing the whole text, not just the edited line, also proves that indentation and
  // neighbouring lines were kept.
  EXPECT_EQ(doc.Text(), expected);
  EXPECT_TRUE(doc.Modified());
}

// The cases fix the layout of written values. A string of 65 characters is cut after 64, and its
// pieces go on lines of their own, two spaces deeper than the property. A new property goes after
// the object's last one, or right below the header if it has none, and so before child objects. An
// empty object name means the root, and names match in any letter case, as label1 and caption
// show.
INSTANTIATE_TEST_SUITE_P(
    Edits, DfmEdit,
    testing::Values(
        EditCase{"ChangeInteger", [](TDfmDocument& d) { d.SetProperty("Form1", "Left", TDfmValue::Integer(200)); },
                 {{"Left = 192", "Left = 200"}}},
        EditCase{"ChangeNestedObjectsString",
                 [](TDfmDocument& d) { d.SetProperty("DBEdit1", "DataField", TDfmValue::Str("Nome")); },
                 {{"DataField = 'Button1'", "DataField = 'Nome'"}}},
        EditCase{"LongStringToShort", [](TDfmDocument& d) { d.SetProperty("Label1", "Caption", TDfmValue::Str("x")); },
                 {{"Caption = \n      'A long caption that the IDE wrote over two lines because it is lo' +\n      'ng'",
                   "Caption = 'x'"}}},
        EditCase{"ShortStringToLong",
                 [](TDfmDocument& d) { d.SetProperty("Button1", "Caption", TDfmValue::Str(std::string(65, 'y'))); },
                 {{"Caption = 'OK'", "Caption = \n      '" + std::string(64, 'y') + "' +\n      'y'"}}},
        EditCase{"ChangeToList",
                 [](TDfmDocument& d) { d.SetProperty("Button1", "Caption", TDfmValue::StringList({"a", "b"})); },
                 {{"Caption = 'OK'", "Caption = (\n      'a'\n      'b')"}}},
        EditCase{"RemoveMiddleLine", [](TDfmDocument& d) { EXPECT_TRUE(d.RemoveProperty("Form1", "Caption")); },
                 {{"  Caption = 'Main'\n", ""}}},
        EditCase{"RemoveMultiLineValue", [](TDfmDocument& d) { EXPECT_TRUE(d.RemoveProperty("label1", "caption")); },
                 {{"    Caption = \n      'A long caption that the IDE wrote over two lines because it is lo' +\n      'ng'\n",
                   ""}}},
        EditCase{"AddAfterLastProperty",
                 [](TDfmDocument& d) { d.SetProperty("Button1", "Default", TDfmValue::Ident("True")); },
                 {{"    OnEnter = SharedEnter\n", "    OnEnter = SharedEnter\n    Default = True\n"}}},
        EditCase{"AddToObjectWithoutProperties",
                 [](TDfmDocument& d) { d.SetProperty("Panel1", "Align", TDfmValue::Ident("alClient")); },
                 {{"object Panel1: TPanel\n", "object Panel1: TPanel\n    Align = alClient\n"}}},
        EditCase{"AddToRootBeforeItsChildren",
                 [](TDfmDocument& d) { d.SetProperty("", "Font.Name", TDfmValue::Str("Tahoma")); },
                 {{"  OnCreate = FormCreate\n", "  OnCreate = FormCreate\n  Font.Name = 'Tahoma'\n"}}},
        EditCase{"AddSet",
                 [](TDfmDocument& d) { d.SetProperty("Panel1", "Anchors", TDfmValue::SetOf({"akLeft", "akTop"})); },
                 {{"object Panel1: TPanel\n", "object Panel1: TPanel\n    Anchors = [akLeft, akTop]\n"}}},
        EditCase{"RenameObjectOnly", [](TDfmDocument& d) { d.RenameObject("Panel1", "pnl_Main"); },
                 {{"object Panel1:", "object pnl_Main:"}}},
        EditCase{"RenameReferencesToAnotherModule",
                 [](TDfmDocument& d) { EXPECT_EQ(d.RenameReferences("DM.dsButton1", "DM.dsBotao"), 1); },
                 {{"DataSource = DM.dsButton1", "DataSource = DM.dsBotao"}}},
        EditCase{"RenameComponent",
                 [](TDfmDocument& d) {
                   // Works on the whole form, unlike RenameObject, which changes the header alone:
                   // references and handlers named after the component follow.
                   TDfmRenameResult r = d.RenameComponent("Button1", "btn_Ok");
                   // Only Label1's FocusControl counts here; the object's own header is not a
                   // reference.
                   EXPECT_EQ(r.References, 1);
                   // One pair is reported although two events use the handler. The assertion stops
                   // the case before an empty list would be indexed.
                   ASSERT_EQ(r.Handlers.size(), 1u);
                   // The old handler name is the component's name plus the event's name without
                   // "On", so Button1 and OnClick give Button1Click. SharedEnter does not fit that
                   // pattern and stays.
                   EXPECT_EQ(r.Handlers[0], std::make_pair(std::string("Button1Click"), std::string("btn_OkClick")));
                 },
                 // The object line, the reference, the default-named handler wherever it is
                 // used; not the shared handler, the DataField string or another module's name.
                 {{"FocusControl = Button1", "FocusControl = btn_Ok"},
                  {"object Button1:", "object btn_Ok:"},
                  {"OnClick = Button1Click", "OnClick = btn_OkClick"},
                  {"OnExit = Button1Click", "OnExit = btn_OkClick"}}}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST(DfmDocument, EditsKeepTheFilesEncodingAndLineBreaks) {
  struct Case {
    const char* file;
    std::string caption;  // Caption = 'Padrão' as the file's style writes it
  };
  for (const Case& c : {Case{"encoding_ansi.dfm", "'Padr\xE3o'"}, Case{"encoding_codes.dfm", "'Padr'#227'o'"},
                        Case{"encoding_utf8.dfm", "'Padr\xC3\xA3o'"}, Case{"encoding_utf8_bom.dfm", "'Padr\xC3\xA3o'"}}) {
    // Each original holds an Edit1 with an empty Text, which the edits below fill and empty again.
    std::string original = ReadFileBytes(FixturePath(c.file));
    TDfmDocument doc(original, c.file);
    // The value is passed in as UTF-8 whatever the file uses. The document writes the letter ã in
    // the file's own way: the byte E3 in the ANSI file, #227 in the one with codes, and the bytes
    // C3 A3 in the UTF-8 ones.
    doc.SetProperty("Edit1", "Text", TDfmValue::Str("Padr\xC3\xA3o"));
    std::string expected = original;
    size_t at = expected.find("Text = ''");
    ASSERT_NE(at, std::string::npos);
    // 9 is the length of "Text = ''", the piece being replaced.
    expected.replace(at, 9, "Text = " + c.caption);
    EXPECT_EQ(doc.Text(), expected) << c.file;
    doc.SetProperty("Edit1", "TabOrder", TDfmValue::Integer(1));
    // The added line must take the file's CRLF breaks and the four-space indentation of Edit1's
    // other properties, and stand last before its end.
    EXPECT_NE(doc.Text().find(c.caption + "\r\n    TabOrder = 1\r\n  end"), std::string::npos) << c.file;
    // Undoing both gives the original bytes back.
    doc.SetProperty("Edit1", "Text", TDfmValue::Str(""));
    doc.RemoveProperty("Edit1", "TabOrder");
    // The first edit is undone by writing an empty string, the second by removal; together they
    // must leave no trace, not even a spare line break.
    EXPECT_EQ(doc.Text(), original) << c.file;
  }
}

TEST(DfmDocument, RefusedRenamesChangeNothing) {
  TDfmDocument doc(
      "inherited Form2: TForm2\n"
      "  inherited btn_Ok: TButton\n"
      "  end\n"
      "  object Edit1: TEdit\n"
      "  end\n"
      "  inline Frame1: TFrame1\n"
      "    inherited Edit2: TEdit\n"
      "    end\n"
      "  end\n"
      "end\n",
      "Unit2.dfm");
  // Kept to show after the refusals that nothing was half renamed.
  std::string before = doc.Text();
  // Returns the error's message, or "renamed" on success, so that one comparison covers both
  // outcomes. An exception of another type passes through and fails the test.
  auto refused = [&](const std::string& from, const std::string& to) {
    try {
      doc.RenameComponent(from, to);
    } catch (const EComponentError& e) {
      return e.Message();
    }
    return std::string("renamed");
  };
  // The word "inherited" in the object's header marks a name that belongs to the ancestor form.
  EXPECT_EQ(refused("btn_Ok", "btn_Yes"), "Cannot rename btn_Ok: it was introduced in an ancestor form");
  // A dotted path reaches into the frame, while the message gives only the last name.
  EXPECT_EQ(refused("Frame1.Edit2", "Edit3"), "Cannot rename Edit2: it was introduced in an ancestor form");
  // Names clash without regard to letter case, and the message repeats the name as it was asked
  // for.
  EXPECT_EQ(refused("Edit1", "BTN_OK"), "A component named BTN_OK already exists");
  // The root's own name is taken too, not only those of its children.
  EXPECT_EQ(refused("Edit1", "Form2"), "A component named Form2 already exists");
  EXPECT_EQ(refused("Edit1", "1st"), "'1st' is not a valid component name");
  EXPECT_EQ(refused("Edit1", "Edi\xC3\xA7\xC3\xA3o"), "'Edi\xC3\xA7\xC3\xA3o' is not a valid component name");
  EXPECT_EQ(refused("Nobody", "X"), "Component Nobody not found in Unit2.dfm");
  // Checked after seven refusals in a row, before the renames that succeed.
  EXPECT_EQ(doc.Text(), before);
  EXPECT_FALSE(doc.Modified());
  // A frame's components are its own: a name used inside the frame is free on the form.
  EXPECT_EQ(refused("Edit1", "Edit2"), "renamed");
  // Letter case of its own name only.
  EXPECT_EQ(refused("Edit2", "EDIT2"), "renamed");
  // The root of an inherited form is the descendant's.
  EXPECT_EQ(refused("Form2", "frm_Main"), "renamed");
  // 27 is the length of the expected first line with its line break. Only the object's name
  // changes; the class TForm2 keeps its own.
  EXPECT_EQ(doc.Text().substr(0, 27), "inherited frm_Main: TForm2\n");
}

TEST(DfmDocument, AnIdentifierValueHoldsOnlyAnIdentifier) {
  // Written as they are, such values would end the line and add properties or objects.
  TDfmDocument doc("object Form1: TForm1\n  object Button1: TButton\n  end\nend\n", "Unit1.dfm");
  const std::string before = doc.Text();
  // The list covers a line break, a space, a leading digit, an empty text and a dot with no name
  // after it. The last value shows that the elements of a set are held to the same rule.
  for (const TDfmValue& bad :
       {TDfmValue::Ident("Click\n    Caption = 'x'"), TDfmValue::Ident("A B"), TDfmValue::Ident("1A"),
        TDfmValue::Ident(""), TDfmValue::Ident("DM."), TDfmValue::SetOf({"akLeft", "akTop]\n  end\nobject X: TX"})}) {
    // Names the value in a failure's output, since all of them run through the same two lines.
    SCOPED_TRACE(FormatDfmValue(bad, 0, TDfmFormat{}));
    EXPECT_THROW(doc.SetProperty("Button1", "OnClick", bad), EFilerError);
  }
  // The check comes before any value is accepted, so it speaks for the refused ones alone.
  EXPECT_EQ(doc.Text(), before);
  EXPECT_FALSE(doc.Modified());
  // Dotted names and accented letters are fine in a value, although RenameComponent refuses the
  // same accented word as a component's name.
  for (const char* good : {"Button1Click", "DM.dsClientes", "_x1", "Edi\xC3\xA7\xC3\xA3o"})
    EXPECT_NO_THROW(doc.SetProperty("Button1", "OnClick", TDfmValue::Ident(good))) << good;
}

// The size field of the fixture's resource header: what follows the header.
uint32_t ResourceSize(const std::string& bytes) {
  size_t at = bytes.find('\0', 3) + 3;
  uint32_t size = 0;
  for (int i = 0; i < 4; ++i) size |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
  return size;
}

const TDfmValue& ValueOf(const TDfmDocument& doc, const std::string& object, const std::string& property) {
  const TDfmProperty* p = doc.FindObject(object)->FindProperty(property);
  if (p == nullptr) throw EComponentError(object + "." + property + " not found");
  return p->Value;
}

TEST(DfmDocument, BinaryFormsAreEditedInTheirOwnBytes) {
  const std::string original = ReadFileBytes(FixturePath("binary_cyrillic.dfm"));
  const size_t header = original.find("TPF0");
  TDfmDocument doc(original, "Unit1.dfm");
  ASSERT_TRUE(doc.Binary());
  EXPECT_EQ(doc.CodePage(), 1251);  // Font.Charset = RUSSIAN_CHARSET
  EXPECT_EQ(ValueOf(doc, "", "Caption").Text, "\u041F\u0440\u0438\u0432\u0435\u0442");

  // A value keeps its binary type where it holds the new value: Top stays 16-bit.
  doc.SetProperty("", "Top", TDfmValue::Integer(5));
  EXPECT_EQ(ValueOf(doc, "", "Top").Int, 5);
  EXPECT_EQ(ValueOf(doc, "", "Top").BinaryType, 3);  // vaInt16
  doc.SetProperty("", "Left", TDfmValue::Integer(100000));
  EXPECT_EQ(ValueOf(doc, "", "Left").BinaryType, 4);  // vaInt32: no longer fits vaInt8
  // Set back, it is a byte again, as the IDE writes it (Top's width was the file's choice).
  doc.SetProperty("", "Left", TDfmValue::Integer(8));
  EXPECT_EQ(ValueOf(doc, "", "Left").BinaryType, 2);  // vaInt8
  const size_t top = original.find("\x03Top");
  EXPECT_EQ(doc.Text().substr(0, top), original.substr(0, top));
  // New strings: 8-bit in the form's code page when it has every character, else UTF-16.
  doc.SetProperty("", "Caption", TDfmValue::Str("\u041C\u0438\u0440"));
  EXPECT_EQ(ValueOf(doc, "", "Caption").BinaryType, 6);  // vaString, in 1251
  EXPECT_EQ(ValueOf(doc, "", "Caption").Text, "\u041C\u0438\u0440");
  doc.SetProperty("Edit1", "Hint", TDfmValue::Str("\u4E2D\u6587"));
  EXPECT_EQ(ValueOf(doc, "Edit1", "Hint").BinaryType, 18);  // vaWString
  EXPECT_EQ(ValueOf(doc, "Edit1", "Hint").Text, "\u4E2D\u6587");
  EXPECT_TRUE(doc.RemoveProperty("", "Data"));
  EXPECT_EQ(doc.FindObject("")->FindProperty("Data"), nullptr);

  // A rename changes the name, the references and the default-named handler.
  TDfmDocument renamed(original, "Unit1.dfm");
  EXPECT_THROW(renamed.RenameComponent("Button1", "btnOk"), EComponentError);  // inherited
  renamed.RenameComponent("Edit1", "edtTexto");
  EXPECT_EQ(renamed.Root().Children[1]->Name, "edtTexto");
  renamed.RenameReferences("Button1", "btnOk");
  EXPECT_EQ(ValueOf(renamed, "edtTexto", "FocusControl").Text, "btnOk");
  EXPECT_EQ(renamed.RenameHandler("Button1Click", "btnOkClick"), 1);
  EXPECT_EQ(ValueOf(renamed, "Button1", "OnClick").Text, "btnOkClick");

  // What binary cannot hold is refused, and nothing changes.
  const std::string before = doc.Text();
  TDfmValue numbers;
  numbers.Kind = TDfmValueKind::Set;
  numbers.Elements = {TDfmValue::Integer(1), TDfmValue::Integer(3)};
  EXPECT_THROW(doc.SetProperty("", "Anchors", numbers), EWriteError);
  EXPECT_THROW(doc.SetProperty("", "Scale", TDfmValue::FloatValue(1e300, 's')), EWriteError);
  EXPECT_THROW(doc.SetProperty("", "Price", TDfmValue::FloatValue(1e300, 'c')), EWriteError);
  EXPECT_THROW(doc.SetProperty("", "Tag\u4E2D", TDfmValue::Integer(1)), EWriteError);
  EXPECT_THROW(doc.SetProperty("", "Tag", TDfmValue::Ident(std::string(300, 'a'))), EWriteError);
  EXPECT_EQ(doc.Text(), before);

  // The resource header's size follows the edits; what is saved reads back.
  EXPECT_EQ(ResourceSize(doc.Text()), doc.Text().size() - header);
  const zorv_test::TempFolder folder;
  std::string path = folder.File("Unit1.dfm");
  doc.SaveAs(path);
  EXPECT_EQ(ReadFileBytes(path), doc.Text());
  TDfmDocument again = TDfmDocument::LoadFromFile(path);
  EXPECT_EQ(ValueOf(again, "", "Caption").Text, "\u041C\u0438\u0440");
  EXPECT_EQ(ValueOf(again, "", "Ratio").Text, ValueOf(TDfmDocument(original, ""), "", "Ratio").Text);
}

TEST(DfmDocument, ABinaryFormWhoseCodePageIsGuessedTakesNewTextAsUtf16) {
  // No Charset and no setting: the code page of the 8-bit caption is only a guess, which
  // new 8-bit bytes could change; new text beyond ASCII goes UTF-16.
  const int saved = DfmDefaultCodePage();
  SetDfmDefaultCodePage(0);
  const std::string caption = "\xCF\xF0\xE8\xE2\xE5\xF2";  // in Windows-1251
  std::string bytes = std::string("TPF0\x06TForm1\x05" "Form1\x07" "Caption\x06\x06", 27) + caption +
                      std::string("\0\0", 2);
  TDfmDocument doc(bytes, "Unit1.dfm");
  EXPECT_TRUE(doc.Syntax().CodePageGuessed);
  const std::string before = ValueOf(doc, "", "Caption").Text;
  doc.SetProperty("", "Hint", TDfmValue::Str("Padr\u00E3o"));
  EXPECT_EQ(ValueOf(doc, "", "Hint").BinaryType, 18);  // vaWString
  EXPECT_EQ(ValueOf(doc, "", "Hint").Text, "Padr\u00E3o");
  EXPECT_EQ(ValueOf(doc, "", "Caption").Text, before);
  doc.SetProperty("", "Hint", TDfmValue::Str("plain"));
  EXPECT_EQ(ValueOf(doc, "", "Hint").BinaryType, 18);  // its type holds the new text
  doc.SetProperty("", "HelpKeyword", TDfmValue::Str("plain"));
  EXPECT_EQ(ValueOf(doc, "", "HelpKeyword").BinaryType, 6);  // new ASCII text: 8-bit
  SetDfmDefaultCodePage(saved);
}

// A form of labels with 8-bit captions, as text and as binary (vaString); the root's font
// and each label's may name a character set ("" for none).
std::string TextLabels(const std::vector<std::string>& captions, const std::string& rootCharset = "",
                       const std::vector<std::string>& labelCharsets = {}) {
  std::string text = "object Form1: TForm1\r\n  Left = 8\r\n";
  if (!rootCharset.empty()) text += "  Font.Charset = " + rootCharset + "\r\n";
  for (size_t i = 0; i < captions.size(); ++i) {
    text += "  object Label" + std::to_string(i + 1) + ": TLabel\r\n    Left = 8\r\n";
    if (i < labelCharsets.size() && !labelCharsets[i].empty())
      text += "    Font.Charset = " + labelCharsets[i] + "\r\n";
    text += "    Caption = '" + captions[i] + "'\r\n  end\r\n";
  }
  return text + "end\r\n";
}

std::string BinaryLabels(const std::vector<std::string>& captions, const std::string& rootCharset = "",
                         const std::vector<std::string>& labelCharsets = {}) {
  auto shortString = [](const std::string& s) { return static_cast<char>(s.size()) + s; };
  auto charset = [&](const std::string& name) {
    return name.empty() ? std::string() : shortString("Font.Charset") + "\x07" + shortString(name);
  };
  std::string bytes = "TPF0" + shortString("TForm1") + shortString("Form1") + shortString("Left") + "\x02\x08" +
                      charset(rootCharset);
  bytes += '\0';
  for (size_t i = 0; i < captions.size(); ++i)
    bytes += shortString("TLabel") + shortString("Label" + std::to_string(i + 1)) + shortString("Left") + "\x02\x08" +
             charset(i < labelCharsets.size() ? labelCharsets[i] : "") + shortString("Caption") + "\x06" +
             shortString(captions[i]) + std::string(2, '\0');
  return bytes + std::string(2, '\0');
}

TEST(DfmDocument, AGuessedCodePageIsTheSameForATextFormAndItsBinary) {
  // No Charset and no setting: the code page is guessed from the 8-bit strings alone, the
  // same in either format (the rest of a text line made Cyrillic captions read as Latin
  // text). A code page that leaves a byte undefined is no guess (a lone 0xA0 looked like
  // half of a Korean character).
  const int saved = DfmDefaultCodePage();
  SetDfmDefaultCodePage(0);
  struct Case {
    std::vector<std::string> captions;
    int codePage;
    std::string first;  // Label1's caption, UTF-8
  } cases[] = {
      {{"\xC8\xF1\xF2\xE8\xED\xE0", "\xCB\xEE\xE6\xFC",
        "\xC7\xED\xE0\xF7\xE5\xED\xE8\xE5:", "\xD3\xF1\xEB\xEE\xE2\xE8\xE5:"},
       1251,
       "\u0418\u0441\u0442\u0438\u043D\u0430"},
      {{"1\xA0"
        "400"},
       1252,
       "1\u00A0"
       "400"},
      // A few words are enough: the detector alone read these as CJK, as Latin-1 and as
      // half-width katakana.
      {{"\xCB\xFE\xE4\xE8"}, 1251, "\u041B\u044E\u0434\u0438"},
      {{"\xC2\xE2\xE5\xE4\xE8\xF2\xE5 \xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0\xFB \xEE\xF2\xF7\xE5\xF2\xE0"},
       1251,
       "\u0412\u0432\u0435\u0434\u0438\u0442\u0435 \u043F\u0430\u0440\u0430\u043C\u0435\u0442\u0440\u044B "
       "\u043E\u0442\u0447\u0435\u0442\u0430"},
      {{"\xC3\xFB\xB3\xC6"}, 936, "\u540D\u79F0"},
      {{"\x83\x74\x83\x40\x83\x43\x83\x8B"}, 932, "\u30D5\u30A1\u30A4\u30EB"},
      {{"S\xE9lection des colonnes"}, 1252, "S\u00E9lection des colonnes"},
      // Symbols that other code pages read as a letter repeated, and a word on which the
      // detector is sure of Windows-1250, stay Windows-1252.
      {{"32\xB0 42\xB4 55.00\xB4\xB4"}, 1252, "32\u00B0 42\u00B4 55.00\u00B4\u00B4"},
      {{"3\xBD-Diskette"}, 1252, "3\u00BD-Diskette"},
  };
  for (const Case& c : cases) {
    TDfmDocument text(TextLabels(c.captions), "Unit1.dfm");
    TDfmDocument binary(BinaryLabels(c.captions), "Unit1.dfm");
    ASSERT_TRUE(binary.Binary());
    EXPECT_EQ(text.CodePage(), c.codePage) << c.first;
    EXPECT_EQ(binary.CodePage(), c.codePage) << c.first;
    EXPECT_EQ(ValueOf(text, "Label1", "Caption").Text, c.first);
    EXPECT_EQ(ValueOf(binary, "Label1", "Caption").Text, c.first);
  }
  SetDfmDefaultCodePage(saved);
}

TEST(DfmDocument, TheFormsOwnFontNamesItsCodePageThenTheSettingThenItsComponentsFonts) {
  const int saved = DfmDefaultCodePage();
  const std::string gbk = "\xC8\xB7\xB6\xA8";  // two common hanzi in Windows-936
  using enum TDfmCodePageSource;
  struct Case {
    const char* what;
    std::string root;
    std::vector<std::string> labels;  // each label's charset
    int setting;
    int codePage;
    TDfmCodePageSource source;
  } cases[] = {
      {"one ANSI_CHARSET label does not outweigh the setting", "DEFAULT_CHARSET", {"ANSI_CHARSET", ""}, 936, 936,
       Setting},
      {"nor the text itself", "DEFAULT_CHARSET", {"ANSI_CHARSET", ""}, 0, 936, Guess},
      {"the root's set goes before its labels'", "GB2312_CHARSET", {"CHINESEBIG5_CHARSET", "CHINESEBIG5_CHARSET"}, 0,
       936, FormFont},
      {"and before the setting", "GB2312_CHARSET", {}, 1251, 936, FormFont},
      {"the setting goes before the labels'", "DEFAULT_CHARSET", {"CHINESEBIG5_CHARSET", ""}, 936, 936, Setting},
      {"the labels' when neither names one", "", {"GB2312_CHARSET", ""}, 0, 936, ComponentFonts},
      // A machine of the Far East writes its own code page under ANSI_CHARSET fonts.
      {"the root's ANSI_CHARSET under text it cannot read", "ANSI_CHARSET", {}, 0, 936, Guess},
  };
  for (const Case& c : cases) {
    SetDfmDefaultCodePage(c.setting);
    const std::vector<std::string> captions = {gbk, "OK"};
    TDfmDocument text(TextLabels(captions, c.root, c.labels), "Unit1.dfm");
    TDfmDocument binary(BinaryLabels(captions, c.root, c.labels), "Unit1.dfm");
    for (const TDfmDocument* doc : {&text, &binary}) {
      ASSERT_TRUE(doc->Syntax().CodePageChoice) << c.what;
      EXPECT_EQ(doc->CodePage(), c.codePage) << c.what << (doc->Binary() ? " (binary)" : " (text)");
      EXPECT_EQ(doc->Syntax().CodePageChoice->Source, c.source) << c.what;
    }
  }
  // ANSI_CHARSET stands over text Windows-1252 reads.
  SetDfmDefaultCodePage(0);
  TDfmDocument western(TextLabels({"Padr\xE3o"}, "ANSI_CHARSET"), "Unit1.dfm");
  EXPECT_EQ(western.CodePage(), 1252);
  EXPECT_EQ(western.Syntax().CodePageChoice->Source, FormFont);
  EXPECT_EQ(DescribeDfmCodePage(*western.Syntax().CodePageChoice), "1252, named by the form's font (ANSI_CHARSET)");
  SetDfmDefaultCodePage(saved);
}

TEST(DfmDocument, SaveWritesOnlyTheEditAndClearsModified) {
  const zorv_test::TempFolder folder;
  std::string path = folder.File("Unit1.dfm");
  std::string original = ReadFileBytes(FixturePath("every_value.dfm"));
  // The test saves over the file it loaded, so it works on a copy of the fixture.
  WriteFileAtomically(path, original);
  TDfmDocument doc = TDfmDocument::LoadFromFile(path);
  doc.SetProperty("Source1", "Active", TDfmValue::Ident("False"));
  doc.Save();
  EXPECT_FALSE(doc.Modified());
  std::string saved = ReadFileBytes(path);
  std::string expected = original;
  // 13 is the length of "Active = True". The first match is replaced, so it has to be Source1's
  // property.
  expected.replace(expected.find("Active = True"), 13, "Active = False");
  EXPECT_EQ(saved, expected);
  // A value that writes the same bytes is no change at all.
  doc.SetProperty("Source1", "Active", TDfmValue::Ident("False"));
  EXPECT_FALSE(doc.Modified());
  // A file that does not parse is never taken for a form.
  EXPECT_THROW(TDfmDocument("object A: TA\n  Left = \n", "bad.dfm"), EReadError);
}

}  // namespace

TEST(DfmDocument, ACollectionOfTheSameItemsKeepsItsBytesButForTheValuesThatDiffer) {
  // Written as no writer writes them: a hex width, a joined string.
  const std::string text =
      "object Form1: TForm1\n  object Grid1: TJvGrid\n    Links = <\n      item\n        Width = $40\n"
      "        Title = 'Na' + 'me'\n        Control = Button1\n      end\n      item\n        Control = Button1\n"
      "      end>\n  end\nend\n";
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    const std::string bytes = binary ? WriteBinaryDfm(ParseDfm(text, "Unit1.dfm")) : text;
    TDfmDocument doc(bytes, "Unit1.dfm");
    TDfmValue links = doc.Root().Children[0]->Properties[0].Value;
    links.Items[0].Properties[2].Value = TDfmValue::Ident("btn_Ok");
    links.Items[1].Properties[0].Value = TDfmValue::Ident("btn_Ok");
    doc.SetProperty("Grid1", "Links", links);
    std::string expected = text;
    for (int i = 0; i < 2; ++i) expected.replace(expected.find("Control = Button1"), 17, "Control = btn_Ok");
    EXPECT_EQ(doc.Text(), binary ? WriteBinaryDfm(ParseDfm(expected, "Unit1.dfm")) : expected);
    // Another shape is written whole.
    links.Items.pop_back();
    doc.SetProperty("Grid1", "Links", links);
    EXPECT_EQ(doc.Root().Children[0]->Properties[0].Value.Items.size(), 1u);
  }
}
