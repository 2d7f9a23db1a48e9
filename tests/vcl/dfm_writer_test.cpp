// The text the designer writes for live components (what it inserts for a component it
// adds) in the IDE's layout, and reading it back to the same components.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vcl/dfm_reader.h"
#include "dfm_test_classes.h"
#include "vcl/dfm_writer.h"
#include "vcl/graphics.h"
#include "rtl/files.h"
#include "rtl/typinfo.h"

namespace {

// Changes just the line break of a default format, so the expected texts below can be written with
// plain \n.
TDfmFormat Lf() {
  TDfmFormat format;
  format.LineBreak = "\n";
  return format;
}

TEST(DfmWriter, WritesTheIdeLayoutLeavingDefaultsOut) {
  TTestForm form(nullptr);
  form.SetName("Form1");
  // The literal is split because a hex escape takes in every hex digit after it: unsplit, the "a"
  // of "as" would join \xA7. The two bytes are UTF-8 for code point 231, hence #231 in the written
  // text.
  form.Caption = "Cadastro de pe\xC3\xA7" "as";
  auto* panel = new TTestControl(&form);
  panel->SetName("Panel1");
  panel->SetParentComponent(&form);
  panel->Color = clBtnFace;
  // Bits 0 and 2, written as [akLeft, akRight]. The default 3 is bits 0 and 1, so a control left
  // alone writes no Anchors line.
  panel->Anchors = 1 | 4;
  panel->Kind = tkSecond;
  panel->Font->Name = "Arial";
  auto* edit = new TTestControl(&form);
  edit->SetName("Edit1");
  edit->SetParentComponent(panel);
  // 71 characters in total, to make the string wrap: 64 of them fill the first quoted piece, the
  // other six x's follow after a +, and the quote character is written as #39.
  edit->Caption = std::string(70, 'x') + "'";
  edit->Ratio = 60.47248;
  edit->Big = -5;
  edit->Enabled = false;
  edit->Lines->Add("one");
  edit->Lines->Add("two");
  static_cast<TTestColumn*>(edit->Columns->Add())->Title = "Id";
  // A column left at its defaults still gets an item of its own, with no lines in it, and the >
  // closes the list right after its end.
  edit->Columns->Add();
  edit->SetExtraProp("ExplicitWidth", Variant("75"));
  // Just the name is filled in. The form has no method called Edit1Change, and the writer puts the
  // name out all the same.
  TMethodRef handler;
  handler.Name = "Edit1Change";
  SetMethodProp(edit, "OnChange", handler);
  auto* label = new TTestControl(&form);
  label->SetName("Label1");
  label->SetParentComponent(&form);
  label->SetFocusControl(edit);
  // It has no parent, so it comes after the controls. Its empty Params is written as <>, while the
  // empty Columns of Label1 is left out.
  auto* source = new TTestSource(&form);
  source->SetName("Source1");

  // Nesting follows the parent, not the owner: the form owns Edit1, but it is written inside
  // Panel1. Properties come in an order of their own, not that of the assignments: Kind was set
  // after Anchors and is written before it.
  EXPECT_EQ(WrittenText(&form, Lf()),
            "object Form1: TTestForm\n"
            "  Caption = 'Cadastro de pe'#231'as'\n"
            "  object Panel1: TTestControl\n"
            "    Color = clBtnFace\n"
            "    Kind = tkSecond\n"
            "    Anchors = [akLeft, akRight]\n"
            "    Font.Name = 'Arial'\n"
            "    object Edit1: TTestControl\n"
            "      Caption = \n"
            "        'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx' +\n"
            "        'xxxxxx'#39\n"
            "      Enabled = False\n"
            "      Ratio = 60.472480000000000000\n"
            "      Big = -5\n"
            "      Columns = <\n"
            "        item\n"
            "          Title = 'Id'\n"
            "        end\n"
            "        item\n"
            "        end>\n"
            "      Lines.Strings = (\n"
            "        'one'\n"
            "        'two')\n"
            "      OnChange = Edit1Change\n"
            "      ExplicitWidth = 75\n"
            "    end\n"
            "  end\n"
            "  object Label1: TTestControl\n"
            "    FocusControl = Edit1\n"
            "  end\n"
            "  object Source1: TTestSource\n"
            "    Params = <>\n"
            "  end\n"
            "end\n");
  // The IDE's own line breaks by default.
  EXPECT_EQ(WrittenText(&form).substr(0, 25), "object Form1: TTestForm\r\n");
  // One component's object, at the depth the designer inserts it into its parent's.
  EXPECT_EQ(FormatDfmObject(*BuildDfmObject(&form)->Children.at(1), Lf(), 4),
            "    object Label1: TTestControl\n      FocusControl = Edit1\n    end\n");
}

TEST(DfmWriter, TextStylesForCharactersBeyondAscii) {
  TTestForm form(nullptr);
  form.SetName("Form1");
  form.Caption = "\xC3\xA3\xE2\x82\xAC\xD0\x94";  // a-tilde, euro, a Cyrillic letter
  TDfmFormat format = Lf();
  // The euro sign is U+20AC but is written as #128, its Windows-1252 code. The Cyrillic letter has
  // no code there and keeps its Unicode number, 1044.
  EXPECT_EQ(WrittenText(&form, format), "object Form1: TTestForm\n  Caption = #227#128#1044\nend\n");
  // Characters the code page has go inside the quotes as single bytes, E3 and 80. The Cyrillic
  // letter still needs its number.
  format.Style = TDfmTextStyle::Ansi;
  EXPECT_EQ(WrittenText(&form, format), "object Form1: TTestForm\n  Caption = '\xE3\x80'#1044\nend\n");
  format.Style = TDfmTextStyle::Utf8;
  EXPECT_EQ(WrittenText(&form, format), "object Form1: TTestForm\n  Caption = '\xC3\xA3\xE2\x82\xAC\xD0\x94'\nend\n");
}

TDfmReadOptions Named(const std::string& fileName) {
  TDfmReadOptions options;
  options.FileName = fileName;
  return options;
}

std::string Fixture(const std::string& name) { return ReadFileBytes(std::string(ZORV_FIXTURES) + "/dfm/" + name); }

class DfmRoundTrip : public testing::TestWithParam<const char*> {};

// A file in the IDE's layout reads into components that write back the same text, and
// reading that text gives the same components again.
TEST_P(DfmRoundTrip, ReadWriteReadGivesTheSameForm) {
  std::string original = Fixture(GetParam());
  TTestForm first(nullptr);
  ReadDfm(std::string_view(original), &first, Named(GetParam()));
  // Written with the default format, whose line breaks are \r\n, and compared byte for byte. A
  // fixture saved with bare \n would fail here.
  std::string written = WrittenText(&first);
  EXPECT_EQ(written, original);
  // The second form is filled from the first one's output, not from the file, so this pass also
  // shows that the reader takes what the writer makes.
  TTestForm second(nullptr);
  ReadDfm(std::string_view(written), &second, Named("written.dfm"));
  EXPECT_EQ(WrittenText(&second), written);
  EXPECT_EQ(second.ComponentCount(), first.ComponentCount());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DfmRoundTrip, testing::Values("every_value.dfm", "nested_controls.dfm"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // Test names may not contain a dot, so every_value.dfm becomes
                           // every_value. Two fixtures that match up to their first dot would
                           // clash.
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

TEST(DfmWriter, OnePropertysValueForTheEditModel) {
  TTestForm form(nullptr);
  form.SetName("Form1");
  auto* edit = new TTestControl(&form);
  edit->SetName("Edit1");
  auto* label = new TTestControl(&form);
  TDfmValue value;
  // An unset reference is at its default, which gives false, as an unknown property name does
  // below. The result alone does not tell the two apart. The label needs neither a name nor a
  // parent for this.
  EXPECT_FALSE(GetDfmPropertyValue(&form, label, "FocusControl", value));
  label->SetFocusControl(edit);
  // Property names match in any case. The value is the other component's name as an identifier,
  // not a quoted string.
  ASSERT_TRUE(GetDfmPropertyValue(&form, label, "focuscontrol", value));
  EXPECT_TRUE(value.IsIdent("Edit1"));
  EXPECT_FALSE(GetDfmPropertyValue(&form, label, "Left", value));  // at its default
  label->Font->Name = "Arial";
  // A dotted path reaches into the object the property holds, here the label's own font.
  ASSERT_TRUE(GetDfmPropertyValue(&form, label, "Font.Name", value));
  EXPECT_EQ(value.Text, "Arial");
  EXPECT_FALSE(GetDfmPropertyValue(&form, label, "NoSuch", value));
}

}  // namespace
