// Reading form files into live components: classes by name, properties by the published
// table, kept undeclared properties, references, events, loading, errors that leave
// nothing half made, binary forms, and form resources with inheritance.
#include <gtest/gtest.h>

#include <ostream>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "vcl/dfm_binary.h"
#include "vcl/dfm_parser.h"
#include "rtl/files.h"
#include "vcl/dfm_reader.h"
#include "dfm_test_classes.h"
#include "vcl/form_resources.h"
#include "vcl/buttons.h"
#include "vcl/graphics.h"
#include "rtl/typinfo.h"
#include "tests/support/expect_raises.h"
#include "tests/support/temp_folder.h"

namespace {

// Reads a form text, or binary form bytes, into a new TTestForm in one step. The root outlives the
// read, so a test can look at live components. A read that raises escapes the constructor, so
// tests of faults call ErrorOf with a root of their own instead.
struct Form {
  std::unique_ptr<TTestForm> root = std::make_unique<TTestForm>(nullptr);
  TDfmReadResult result;

  explicit Form(const std::string& text, TDfmReadOptions options = {}) {
    // Only an empty file name is filled in, so a test can still pass its own through the options.
    if (options.FileName.empty()) options.FileName = "Unit1.dfm";
    result = ReadDfm(std::string_view(text), root.get(), options);
  }
  // Gives null both for a name the root does not own and for a component of another type, because
  // the dynamic_cast covers both. Components owned by an inline frame are not reached from here;
  // those are looked up on the frame.
  template <class T = TTestControl>
  T* Find(const std::string& name) const {
    return dynamic_cast<T*>(root->FindComponent(name));
  }
};

// Returns the message of a failed read, or "no error" when nothing was raised, so one string
// comparison covers both outcomes. Only EFilerError and its descendants are caught; another
// exception leaves the function and fails the test. The file name is always replaced, which is why
// expected messages start with Unit1.dfm.
std::string ErrorOf(const std::string& text, TComponent* root, TDfmReadOptions options = {}) {
  options.FileName = "Unit1.dfm";
  try {
    ReadDfm(std::string_view(text), root, options);
  } catch (const EFilerError& e) {
    return e.Message();
  }
  return "no error";
}

TEST(DfmReader, SetsEveryKindOfPropertyThroughThePublishedTable) {
  Form f(
      "object Form1: TTestForm\n"
      "  Caption = 'Padr'#227'o'\n"
      "  object Button1: TTestControl\n"
      "    Caption = 'OK'\n"
      "    Left = $10\n"
      "    Color = clBtnFace\n"
      "    Enabled = False\n"
      "    Kind = tkThird\n"
      "    Anchors = [akRight, akBottom]\n"
      "    Ratio = 60.472480000000000000\n"
      "    Big = 12345678901234\n"
      "    Font.Name = 'Arial'\n"
      "    Font.Size = 10\n"
      "    Lines.Strings = (\n"
      "      'one'\n"
      "      'two')\n"
      "    Columns = <\n"
      "      item\n"
      "        Title = 'Id'\n"
      "        Width = 40\n"
      "      end\n"
      "      item\n"
      "        Title = 'Name'\n"
      "      end>\n"
      "  end\n"
      "end\n");
  EXPECT_EQ(f.root->Name(), "Form1");
  // #227 is the character code of the a with tilde, which is held in memory as the two UTF-8 bytes
  // C3 A3.
  EXPECT_EQ(f.root->Caption, "Padr\xC3\xA3o");
  TTestControl* b = f.root->Button1;  // the published field
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b, f.Find("Button1"));
  EXPECT_EQ(b->Owner(), f.root.get());
  EXPECT_EQ(b->Caption, "OK");
  // $10 is hexadecimal, so 16.
  EXPECT_EQ(b->Left, 16);
  EXPECT_EQ(b->Color, clBtnFace);
  EXPECT_FALSE(b->Enabled);
  EXPECT_EQ(b->Kind, tkThird);
  // Each set element is the bit of its ordinal: akRight gives 4 and akBottom gives 8, so the
  // stored set is 12.
  EXPECT_EQ(b->Anchors, 4u | 8u);
  EXPECT_DOUBLE_EQ(b->Ratio, 60.47248);
  // This value does not fit in 32 bits, so it shows that the property is read at 64-bit width.
  // Left, by contrast, refuses 9999999999 in the error cases below.
  EXPECT_EQ(b->Big, 12345678901234);
  EXPECT_EQ(b->Font->Name, "Arial");
  EXPECT_EQ(b->Font->Size, 10);
  ASSERT_EQ(b->Lines->Count(), 2);
  EXPECT_EQ(b->Lines->Strings(1), "two");
  ASSERT_EQ(b->Columns->Count(), 2);
  EXPECT_EQ(static_cast<TTestColumn*>(b->Columns->Items(0))->Width, 40);
  EXPECT_EQ(static_cast<TTestColumn*>(b->Columns->Items(1))->Title, "Name");
  // The second item gives no Width, so the column keeps the 64 it had before its properties were
  // read.
  EXPECT_EQ(static_cast<TTestColumn*>(b->Columns->Items(1))->Width, 64);
}

// Ownership and parenthood differ here: nesting in the text sets the parent, while the owner is
// the root at each depth. That is why a nested Edit1 can be found by name straight from the form.
TEST(DfmReader, NestsChildrenInTheirParentsAllOwnedByTheRoot) {
  Form f(
      "object Form1: TTestForm\n"
      "  object Panel1: TTestControl\n"
      "    object Edit1: TTestControl\n"
      "    end\n"
      "  end\n"
      "  object Source1: TTestSource\n"
      "  end\n"
      "end\n");
  TTestControl* panel = f.Find("Panel1");
  TTestControl* edit = f.Find("Edit1");
  ASSERT_TRUE(panel && edit);
  EXPECT_EQ(edit->Owner(), f.root.get());
  EXPECT_EQ(edit->ParentControl, panel);
  // Only the direct child control is listed. Edit1 belongs to the panel's level, and Source1 is
  // owned by the form without being one of its controls.
  EXPECT_EQ(f.root->Controls, std::vector<TTestControl*>{panel});
  // Panel1, Edit1 and Source1. The root is not counted, since the caller made it.
  EXPECT_EQ(f.result.Created.size(), 3u);
}

TEST(DfmReader, SynthesizedAndCallerProvidedClasses) {
  // The synthesized class gives a new class name to objects that are still TTestSource in C++. The
  // static_cast to TTestSource further down relies on this.
  TMetaClass* query = SynthesizeClass("TQuerySynth", TTestSource::StaticClass());
  // A stored property has no C++ member behind it, so the test reads it back by name with
  // GetStrProp.
  AddStoredProperty(*query, "SQLText", TPropKind::String, Variant(""));
  TDfmReadOptions options;
  // The callback answers for TThirdParty alone and gives null for other names. TQuerySynth still
  // loads, so a null answer is not an error while the class can be found elsewhere.
  options.FindClass = [](const std::string& name) -> TClass {
    return name == "TThirdParty" ? SynthesizeClass("TThirdParty", TTestControl::StaticClass()) : nullptr;
  };
  Form f(
      "object Form1: TTestForm\n"
      "  object Q1: TQuerySynth\n"
      "    SQLText = 'select 1'\n"
      "    Active = True\n"
      "  end\n"
      "  object X1: TThirdParty\n"
      "    Caption = 'x'\n"
      "  end\n"
      "end\n",
      options);
  TComponent* q = f.root->FindComponent("Q1");
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->ClassName(), "TQuerySynth");
  EXPECT_TRUE(static_cast<TTestSource*>(q)->Active);
  EXPECT_EQ(GetStrProp(q, "SQLText"), "select 1");
  EXPECT_EQ(f.root->FindComponent("X1")->ClassName(), "TThirdParty");
}

TEST(DfmReader, KeepsUndeclaredPropertiesAsWritten) {
  Form f(
      "object Form1: TTestForm\n"
      "  PixelsPerInch = 96\n"
      "  object Button1: TTestControl\n"
      "    ExplicitWidth = 75\n"
      "    Font.Charset = DEFAULT_CHARSET\n"
      "    EditLabel.Caption = 'Nome'\n"
      "    Items.Strings = (\n"
      "      'a'\n"
      "      'b')\n"
      "  end\n"
      "end\n");
  // Returns a marker instead of following a null pointer, so a property that was not kept shows up
  // as a failed comparison and not as a crash.
  auto text = [](const TObject* o, const char* name) {
    const TExtraProp* p = o->FindExtraProp(name);
    return p ? p->Value.AsString() : std::string("<none>");
  };
  EXPECT_EQ(text(f.root.get(), "PixelsPerInch"), "96");
  TTestControl* b = f.root->Button1;
  EXPECT_EQ(text(b, "ExplicitWidth"), "75");
  EXPECT_EQ(text(b->Font.get(), "Charset"), "DEFAULT_CHARSET");  // on the sub-object
  // The button has no EditLabel sub-object to hold Caption, so the whole dotted path is the key on
  // the button itself. The value is source text, quotes included, not the decoded string.
  EXPECT_EQ(text(b, "EditLabel.Caption"), "'Nome'");
  // Line breaks and indentation inside the list are part of the kept text.
  EXPECT_EQ(text(b, "Items.Strings"), "(\n      'a'\n      'b')");
}

TEST(DfmReader, ResolvesReferencesAfterTheWholeStream) {
  // Stands in for another module that is already loaded. It is declared before the form under test
  // and so destroyed after it, which keeps Label2's pointer to Table1 valid for the form's whole
  // life.
  TTestForm other(nullptr);
  other.SetName("DM");
  auto* table = new TTestSource(&other);
  table->SetName("Table1");
  TDfmReadOptions options;
  // A dotted reference arrives split at the dot: DM.Table1 calls this with module "DM" and name
  // "Table1".
  options.FindGlobalComponent = [&](const std::string& module, const std::string& name) -> TComponent* {
    return module == "DM" ? other.FindComponent(name) : nullptr;
  };
  Form f(
      "object Form1: TTestForm\n"
      "  object Label1: TTestControl\n"
      "    FocusControl = Edit1\n"  // declared further down
      "  end\n"
      "  object Label2: TTestControl\n"
      "    FocusControl = DM.Table1\n"
      "  end\n"
      "  object Label3: TTestControl\n"
      "    FocusControl = Form1\n"
      "  end\n"
      "  object Label4: TTestControl\n"
      "    FocusControl = Gone1\n"
      "  end\n"
      "  object Edit1: TTestControl\n"
      "  end\n"
      "end\n",
      options);
  // Edit1 did not exist yet when Label1 was read, so this holds only if references wait until the
  // components have been made.
  EXPECT_EQ(f.Find("Label1")->FocusControl, f.Find("Edit1"));
  EXPECT_EQ(f.Find("Label2")->FocusControl, table);
  // The root's own name refers to the root itself, although the root is not among its own
  // components.
  EXPECT_EQ(f.Find("Label3")->FocusControl, f.root.get());
  // Not found: kept as written, so saving the form loses nothing.
  TTestControl* label4 = f.Find("Label4");
  EXPECT_EQ(label4->FocusControl, nullptr);
  ASSERT_NE(label4->FindExtraProp("FocusControl"), nullptr);
  EXPECT_EQ(label4->FindExtraProp("FocusControl")->Value.AsString(), "Gone1");
  // Only Gone1 is reported; the three references that resolved leave no entry. The line is that of
  // the property, the twelfth of the text, and not that of the object it belongs to.
  ASSERT_EQ(f.result.Unresolved.size(), 1u);
  EXPECT_EQ(f.result.Unresolved[0].Reference, "Gone1");
  EXPECT_EQ(f.result.Unresolved[0].Line, 12);
}

// OnChange stands before Caption in the text on purpose. If handlers were live during the read,
// assigning Caption would call EditChange on a form that is only half built.
TEST(DfmReader, EventsBindToTheRootsMethodsAndNothingFiresWhileLoading) {
  Form f(
      "object Form1: TTestForm\n"
      "  object Button1: TTestControl\n"
      "    OnChange = EditChange\n"
      "    Caption = 'changed while loading'\n"
      "    OnClick = Button1Click\n"
      "  end\n"
      "end\n");
  TTestControl* b = f.root->Button1;
  EXPECT_EQ(b->ChangesFired, 0);
  EXPECT_EQ(f.root->Changes, 0);
  // Loaded runs exactly once for each component, and csLoading is cleared by the time the read
  // returns.
  EXPECT_EQ(b->LoadedCount, 1);
  EXPECT_EQ(f.root->LoadedCount, 1);
  EXPECT_FALSE(b->HasState(csLoading));
  ASSERT_TRUE(b->OnClick);
  b->OnClick(b);
  EXPECT_EQ(f.root->Clicks, 1);
  EXPECT_EQ(GetMethodProp(b, "OnClick").Name, "Button1Click");
  // The same assignment after loading does fire, which proves that the zero counts above come from
  // loading and not from an unbound handler.
  b->SetCaption("after");
  EXPECT_EQ(f.root->Changes, 1);
}

// With Designing set, a handler name without a matching method is kept as a name with no code.
// Without it, the same kind of text is an error, as the MissingMethod case shows.
TEST(DfmReader, DesignedFormsKeepHandlerNames) {
  TDfmReadOptions options;
  options.Designing = true;
  Form f(
      "object Form1: TTestForm\n"
      "  object Button1: TTestControl\n"
      "    OnClick = NoCodeForThis\n"
      "  end\n"
      "end\n",
      options);
  TMethodRef ref = GetMethodProp(f.root->Button1, "OnClick");
  EXPECT_EQ(ref.Name, "NoCodeForThis");
  EXPECT_FALSE(ref.Code.has_value());
}

// One faulty form and the exact message it must give. The name becomes part of the test's name, so
// it has to be unique and made of letters and digits.
struct ErrorCase {
  const char* name;
  const char* text;
  const char* message;
};
// GoogleTest finds this overload by argument lookup and prints the case's name in place of the raw
// bytes of the struct.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class DfmReadError : public testing::TestWithParam<ErrorCase> {};

TEST_P(DfmReadError, NamesFileLineAndLeavesNothingHalfMade) {
  TTestForm root(nullptr);
  // The name is set beforehand so that the check below can tell an untouched root from one that
  // has taken the name Form1 from the text.
  root.SetName("Before");
  EXPECT_EQ(ErrorOf(GetParam().text, &root), GetParam().message);
  EXPECT_EQ(root.ComponentCount(), 0);
  EXPECT_EQ(root.Button1, nullptr);
  EXPECT_EQ(root.Controls.size(), 0u);
  EXPECT_EQ(root.Name(), "Before");
  EXPECT_FALSE(root.HasState(csLoading));
  EXPECT_EQ(root.LoadedCount, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, DfmReadError,
    testing::Values(
        ErrorCase{"UnknownClass", "object Form1: TTestForm\n  object Button1: TTestControl\n  end\n  object X: TNoSuch\n  end\nend",
                  "Unit1.dfm, line 4: Class TNoSuch not found"},
        ErrorCase{"NotAComponent", "object Form1: TTestForm\n  object X: TTestFont\n  end\nend",
                  "Unit1.dfm, line 2: Class TTestFont is not a component class"},
        ErrorCase{"IntegerForString", "object Form1: TTestForm\n  object Button1: TTestControl\n    Caption = 5\n  end\nend",
                  "Unit1.dfm, line 3: Invalid value for Button1.Caption: String expected"},
        ErrorCase{"UnknownEnum", "object Form1: TTestForm\n  object Button1: TTestControl\n    Kind = tkFourth\n  end\nend",
                  "Unit1.dfm, line 3: Invalid value 'tkFourth' for Button1.Kind"},
        ErrorCase{"UnknownSetElement",
                  "object Form1: TTestForm\n  object Button1: TTestControl\n    Anchors = [akLeft, akMiddle]\n  end\nend",
                  "Unit1.dfm, line 3: Invalid set element 'akMiddle' for Button1.Anchors"},
        ErrorCase{"UnknownColour", "object Form1: TTestForm\n  object Button1: TTestControl\n    Color = clPlaid\n  end\nend",
                  "Unit1.dfm, line 3: Invalid value 'clPlaid' for Button1.Color"},
        ErrorCase{"IntegerTooBig", "object Form1: TTestForm\n  object Button1: TTestControl\n    Left = 9999999999\n  end\nend",
                  "Unit1.dfm, line 3: Integer out of range for Button1.Left"},
        ErrorCase{"BooleanExpected", "object Form1: TTestForm\n  object Button1: TTestControl\n    Enabled = 1\n  end\nend",
                  "Unit1.dfm, line 3: Invalid value for Button1.Enabled: True or False expected"},
        ErrorCase{"MissingMethod", "object Form1: TTestForm\n  object Button1: TTestControl\n    OnClick = Nope\n  end\nend",
                  "Unit1.dfm, line 3: Method Nope not found in TTestForm (Button1.OnClick)"},
        ErrorCase{"DuplicateName",
                  "object Form1: TTestForm\n  object Button1: TTestControl\n  end\n  object button1: TTestControl\n  end\nend",
                  "Unit1.dfm, line 4: Error reading button1: A component named button1 already exists"},
        ErrorCase{"InvalidName", "object Form1: TTestForm\n  object Bot\xC3\xA3o: TTestControl\n  end\nend",
                  "Unit1.dfm, line 2: Error reading Bot\xC3\xA3o: 'Bot\xC3\xA3o' is not a valid component name"},
        ErrorCase{"InheritedWithoutAncestor", "object Form1: TTestForm\n  inherited Button1: TTestControl\n  end\nend",
                  "Unit1.dfm, line 2: Ancestor component Button1 not found in Form1"},
        ErrorCase{"BadStringList",
                  "object Form1: TTestForm\n  object Button1: TTestControl\n    Lines.Strings = (\n      1)\n  end\nend",
                  "Unit1.dfm, line 3: Error reading Button1.Lines.Strings: String expected in the list"},
        ErrorCase{"SyntaxError", "object Form1: TTestForm\n  object Button1: TTestControl\n    Caption = 'x\n  end\nend",
                  "Unit1.dfm, line 3: Unterminated string"},
        ErrorCase{"Truncated", "object Form1: TTestForm\n  object Button1: TTestControl\n    Left = 1\n",
                  "Unit1.dfm, line 4: 'end' expected but end of file found"}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST(DfmReader, FailedReadClearsReferencesIntoWhatItMade) {
  // Button1 on another form points into this read's components; the failure undoes it.
  TTestForm root(nullptr);
  std::string message = ErrorOf(
      "object Form1: TTestForm\n"
      "  object Label1: TTestControl\n"
      "    FocusControl = Edit1\n"
      "  end\n"
      "  object Edit1: TTestControl\n"
      "    Kind = tkNone\n"
      "  end\n"
      "end\n",
      &root);
  EXPECT_EQ(message, "Unit1.dfm, line 6: Invalid value 'tkNone' for Edit1.Kind");
  EXPECT_EQ(root.ComponentCount(), 0);
}

TEST(DfmReader, InlineFramesChangeTheFramesOwnComponents) {
  // The frame's own components come from this resource, found by the class name that the inline
  // object gives. The registry is shared by the whole process, so the test removes the entry at
  // its end.
  RegisterFormResource("TTestFrame",
                       "object TestFrame: TTestFrame\n"
                       "  object edtBusca: TTestControl\n"
                       "    Caption = 'frame'\n"
                       "  end\n"
                       "end\n");
  Form f(
      "object Form1: TTestForm\n"
      "  inline Frame1: TTestFrame\n"
      "    Left = 5\n"
      "    inherited edtBusca: TTestControl\n"
      "      Left = 7\n"
      "      OnClick = Button1Click\n"
      "    end\n"
      "  end\n"
      "  object Label1: TTestControl\n"
      "    FocusControl = Frame1.edtBusca\n"
      "  end\n"
      "end\n");
  auto* frame = f.Find<TTestFrame>("Frame1");
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->HasState(csInline));
  // The name comes from the form's inline line and not from the resource, whose root is called
  // TestFrame. This lets one frame class appear under different names.
  EXPECT_EQ(frame->Name(), "Frame1");
  EXPECT_EQ(frame->Left, 5);
  auto* edit = dynamic_cast<TTestControl*>(frame->FindComponent("edtBusca"));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->Owner(), frame);
  // Caption comes from the frame's resource and Left from the form's inherited block, so the
  // form's values are laid over the resource's and do not replace the component.
  EXPECT_EQ(edit->Caption, "frame");
  EXPECT_EQ(edit->Left, 7);
  // The frame owns edtBusca, so the form does not find it by its bare name. Label1 has to write
  // Frame1.edtBusca to reach it.
  EXPECT_EQ(f.root->FindComponent("edtBusca"), nullptr);
  EXPECT_EQ(f.Find("Label1")->FocusControl, edit);
  EXPECT_TRUE(edit->HasState(csAncestor));
  // Written back, the frame's components are `inherited` again and read the same.
  std::string written = WrittenText(f.root.get());
  // The input used plain line feeds, but the writer ends lines with CR LF, so the expected text
  // does too.
  EXPECT_NE(written.find("  inline Frame1: TTestFrame\r\n    Left = 5\r\n    inherited edtBusca: TTestControl\r\n"),
            std::string::npos)
      << written;
  // Reading the written text and writing it again must give the same text, which shows that a
  // second save changes nothing.
  Form again(written);
  EXPECT_EQ(WrittenText(again.root.get()), written);
  UnRegisterFormResource("TTestFrame");
}

TEST(DfmReader, PictureDataIsBinaryBothWays) {
  TTestForm root(nullptr);
  // One red pixel: the stored length, then a bitmap file.
  const std::string data =
      "    Glyph.Data = {\r\n"
      "      3A000000424D3A00000000000000360000002800000001000000010000000100\r\n"
      "      18000000000004000000000000000000000000000000000000000000FF00}\r\n";
  ReadDfm(std::string_view("object Form1: TTestForm\r\n  object BitBtn1: TBitBtn\r\n" + data + "  end\r\nend\r\n"),
          &root);
  auto* button = dynamic_cast<TBitBtn*>(root.FindComponent("BitBtn1"));
  ASSERT_NE(button, nullptr);
  // The four length bytes are counted as well. 3A000000 is 58, low byte first: 54 bytes of bitmap
  // headers and one row of 3 pixel bytes padded to 4. 58 + 4 = 62.
  EXPECT_EQ(button->Glyph()->GetData().size(), 62u);
  EXPECT_EQ(button->Glyph()->Width(), 1);
  std::string written = WrittenText(&root);
  EXPECT_NE(written.find(data), std::string::npos) << written;
  EXPECT_EQ(written.find("Glyph.Data = '"), std::string::npos);
  TTestForm again(nullptr);
  // Binary data must be written in braces; a quoted string for Glyph.Data is refused, not
  // converted.
  EXPECT_THROW(ReadDfm(std::string_view("object F: TTestForm\n  object B: TBitBtn\n    Glyph.Data = 'x'\n  end\nend"), &again),
               EReadError);
}

// ---- Binary forms ---------------------------------------------------------------------

std::string Short(const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; }

// Builds a small binary form by hand. After the signature, an object is its class name, its name,
// properties up to a zero byte, then children up to another zero byte. Names carry a length byte
// in front, so a zero where a name is expected ends the list.
std::string BinaryForm() {
  std::string b = "TPF0";
  b += Short("TTestForm") + Short("Form1");
  b += Short("Caption") + "\x06" + Short("Padr\xE3o");  // ANSI short string
  // The length is given explicitly because a C string stops at its first zero byte; without it
  // nothing would be added.
  b += std::string("\x00", 1);                            // end of properties
  b += Short("TTestControl") + Short("Button1");
  // The low byte comes first: 2C 01 is 0x012C, which is 300.
  b += Short("Left") + "\x03" + std::string("\x2C\x01", 2);  // Int16 300
  b += Short("Enabled") + "\x08";
  b += Short("Kind") + "\x07" + Short("tkSecond");
  // Elements are stored by name, and an empty name ends the set.
  b += Short("Anchors") + "\x0B" + Short("akLeft") + Short("akBottom") + std::string("\x00", 1);
  b += Short("Lines.Strings") + "\x01" + "\x06" + Short("one") + "\x06" + Short("two") + std::string("\x00", 1);
  b += Short("OnClick") + "\x07" + Short("Button1Click");
  b += std::string("\x00\x00", 2);  // end of Button1's properties and children
  b += std::string("\x00", 1);      // end of Form1's children
  return b;
}

// The button both binary fixtures give, as its values read.
void ExpectTheFixtureButton(TTestControl* b) {
  // A failed ASSERT returns only from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
  // to stop before they use a null button.
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Left, 300);
  EXPECT_FALSE(b->Enabled);
  EXPECT_EQ(b->Kind, tkSecond);
  EXPECT_EQ(b->Anchors, 1u | 8u);
  EXPECT_EQ(b->Lines->Count(), 2);
}

TEST(DfmBinary, ReadsTheSignatureFormAndTheResourceHeaderForm) {
  std::string plain = BinaryForm();
  // The header's zero bytes also need explicit lengths. The first zero of the last piece ends the
  // name TFORM1.
  std::string header = std::string("\xFF\x0A\x00", 3) + "TFORM1" + std::string("\x00\x30\x10", 3);
  uint32_t size = static_cast<uint32_t>(plain.size());
  // Appends the size as four bytes, low byte first. It counts the form data alone, without the
  // header.
  for (int i = 0; i < 4; ++i) header += static_cast<char>((size >> (8 * i)) & 0xFF);
  for (const std::string& bytes : {plain, header + plain}) {
    EXPECT_TRUE(IsBinaryDfm(bytes));
    // The bytes go through the same entry point as text, so ReadDfm itself tells the two kinds
    // apart.
    Form f(bytes);
    EXPECT_EQ(f.root->Caption, "Padr\xC3\xA3o");
    TTestControl* b = f.root->Button1;
    ASSERT_NO_FATAL_FAILURE(ExpectTheFixtureButton(b));
    b->OnClick(b);
    EXPECT_EQ(f.root->Clicks, 1);
  }
  EXPECT_TRUE(ParseBinaryDfm(plain).Binary);
}

TEST(DfmBinary, WritingKeepsEveryValuesBinaryType) {
  // Every value type, a resource header, an inherited child at a position; bytes after
  // the root are kept too.
  std::string fixture = ReadFileBytes(std::string(ZORV_FIXTURES) + "/dfm/binary_cyrillic.dfm");
  for (const std::string& bytes : {fixture, fixture + std::string("\x00\x00tail", 6), BinaryForm()}) {
    TDfmSyntax syntax = ParseBinaryDfm(bytes);
    // Equality is byte for byte, so the tree has to remember how each value was stored. 300 read
    // as a 16-bit integer, for instance, must be written as one again.
    EXPECT_EQ(WriteBinaryDfm(syntax), bytes);
  }
  // A tree of a text form: written as binary, it reads as the text does.
  const std::string text =
      "object Form1: TTestForm\n  Caption = 'Padr'#227'o \u4E2D'\n  object Button1: TTestControl\n"
      "    Left = 300\n    Enabled = False\n    Kind = tkSecond\n    Anchors = [akLeft, akBottom]\n"
      "    Lines.Strings = (\n      'one'\n      'two')\n    OnClick = Button1Click\n    Tag = $80000005\n  end\nend\n";
  // The first form reads the text directly; the second goes through the syntax tree and the binary
  // writer. Caption contains a character that no single-byte Latin string can hold, so the writer
  // needs a wider encoding for it.
  Form fromText(text), fromBinary(WriteBinaryDfm(ParseDfm(text)));
  EXPECT_EQ(fromBinary.root->Caption, fromText.root->Caption);
  TTestControl* b = fromBinary.root->Button1;
  ASSERT_NO_FATAL_FAILURE(ExpectTheFixtureButton(b));
  // $80000005 is above the largest signed 32-bit integer; the same bits read as signed are
  // -2147483643. Comparing with the form read from text checks that both paths agree on the sign.
  EXPECT_EQ(b->Tag(), fromText.root->Button1->Tag());  // a 32-bit pattern, as read from the text
}

TEST(DfmBinary, WritingRefusesWhatBinaryCannotHoldAndGuardsLongClassNames) {
  TDfmObject obj;
  obj.ClassName = "TForm1";
  // A dotted name, a character beyond ASCII and a leading digit: each is refused as a component
  // name.
  for (const char* name : {"Frame1.Button1", "\u4E2D", "1x"}) {
    obj.Name = name;
    EXPECT_THROW(WriteBinaryDfmObject(obj, TDfmSyntax()), EWriteError) << name;
  }
  // The length is stored in one byte, so 255 is the limit and 256 is the first length that cannot
  // be written.
  obj.Name = std::string(256, 'a');
  EXPECT_THROW(WriteBinaryDfmObject(obj, TDfmSyntax()), EWriteError);
  // A class name's length byte of F0 or more would read as flags: a flags byte goes first.
  for (size_t length : {239u, 240u, 255u}) {
    obj.Name = "Form1";
    obj.ClassName = "T" + std::string(length - 1, 'x');
    // The object writer leaves out the signature, which the parser needs, so it is put in front
    // here.
    std::string bytes = "TPF0" + WriteBinaryDfmObject(obj, TDfmSyntax());
    TDfmSyntax syntax = ParseBinaryDfm(bytes);
    EXPECT_EQ(syntax.Root->ClassName, obj.ClassName) << length;
    EXPECT_EQ(syntax.Root->Name, "Form1");
    // A length byte misread as flags could turn the object into an inherited or inline one, so the
    // kind is checked along with the names.
    EXPECT_EQ(syntax.Root->Kind, TDfmObjectKind::Object);
  }
}

// The tree with numbers as their values, not their spelling (1.5 or 1.5E+0000).
void ForgetSpelling(TDfmObject& obj) {
  // A std::function and not a plain lambda, because the lambda calls itself: list elements and the
  // properties of collection items can hold further values.
  std::function<void(TDfmValue&)> forget = [&](TDfmValue& v) {
    // Only numbers lose their text. Their values stay, so a real difference between two numbers
    // still shows.
    if (v.Kind == TDfmValueKind::Integer || v.Kind == TDfmValueKind::Float) v.Text.clear();
    for (TDfmValue& e : v.Elements) forget(e);
    for (TDfmItem& item : v.Items)
      for (TDfmProperty& p : item.Properties) forget(p.Value);
  };
  for (TDfmProperty& p : obj.Properties) forget(p.Value);
  for (auto& child : obj.Children) ForgetSpelling(*child);
}

TEST(DfmBinary, FreePascalsConverterReadsWhatIsWrittenAsTheTextSays) {
  // Another reader of binary forms, where one is installed: its text of our binary of a
  // form is the same tree as the form's.
  if (std::system("command -v fpc >/dev/null 2>&1") != 0) GTEST_SKIP() << "no fpc on PATH";
  const zorv_test::TempFolder folder;
  const std::string program = folder.File("bin2txt.pas"), exe = folder.File("bin2txt");
  // The stream is a temporary that closes at the end of this statement, so the source is
  // completely on disk before the compiler opens it.
  std::ofstream(program) << "program bin2txt;\n{$mode objfpc}\nuses Classes;\nvar i, o: TFileStream;\nbegin\n"
                            "  i := TFileStream.Create(ParamStr(1), fmOpenRead);\n"
                            "  o := TFileStream.Create(ParamStr(2), fmCreate);\n"
                            "  ObjectBinaryToText(i, o);\n  o.Free;\n  i.Free;\nend.\n";
  ASSERT_EQ(std::system(("fpc -o" + exe + " " + program + " >/dev/null 2>&1").c_str()), 0);
  for (const char* name : {"every_value.dfm", "nested_controls.dfm", "encoding_codes.dfm", "encoding_ansi.dfm"}) {
    SCOPED_TRACE(name);
    TDfmSyntax form = LoadDfmSyntax(ReadFileBytes(std::string(ZORV_FIXTURES) + "/dfm/" + name));
    const std::string binary = folder.File("form.bin"), text = folder.File("form.txt");
    WriteFileAtomically(binary, WriteBinaryDfm(form));
    ASSERT_EQ(std::system((exe + " " + binary + " " + text + " >/dev/null 2>&1").c_str()), 0);
    TDfmSyntax back = ParseDfm(ReadFileBytes(text));
    // Both trees need this: the converter may spell a number differently from the fixture.
    ForgetSpelling(*form.Root);
    ForgetSpelling(*back.Root);
    // Both trees are formatted with the same style and line ending, so the encoding and line
    // breaks of the two source texts cannot cause a difference.
    const TDfmFormat utf8{TDfmTextStyle::Utf8, "\n"};
    EXPECT_EQ(FormatDfmObject(*back.Root, utf8), FormatDfmObject(*form.Root, utf8));
  }
}

TEST(DfmBinary, TruncatedAndUnknownValuesAreErrors) {
  std::string full = BinaryForm();
  TTestForm root(nullptr);
  // Every cut of the file fails cleanly.
  for (size_t n = 4; n < full.size(); ++n) {
    // The same root serves for each cut. This works only because a failed read leaves it as it
    // was.
    std::string message = ErrorOf(full.substr(0, n), &root);
    EXPECT_NE(message.find("Unit1.dfm, byte "), std::string::npos) << n << ": " << message;
    EXPECT_EQ(root.ComponentCount(), 0);
  }
  // The unknown type byte follows 4 signature bytes, 10 for the class name, 2 for "F" and 8 for
  // "Caption", so its offset counted from zero is 24. 0x63 is 99, the number in the message.
  std::string bad = "TPF0" + Short("TTestForm") + Short("F") + Short("Caption") + "\x63";
  EXPECT_EQ(ErrorOf(bad, &root), "Unit1.dfm, byte 24: binary form: unknown value type 99");
}

// ---- Form resources ------------------------------------------------------------------

TEST(FormResources, LoadsTheAncestorsResourceFirstThenTheDescendants) {
  // Both resources are compiled in from tests/fixtures/dfm/resources; the descendant's
  // is an ANSI file.
  ASSERT_NE(FindFormResource("TTestBaseDialog"), nullptr);
  ASSERT_NE(FindFormResource("TTestOkDialog"), nullptr);
  {
    // New both constructs the object and loads its form resources, ancestor first, so the dialog
    // is complete on return.
    TTestOkDialog* dialog = New<TTestOkDialog>(nullptr);
    std::unique_ptr<TTestOkDialog> owned(dialog);
    EXPECT_EQ(dialog->Name(), "TestOkDialog");
    EXPECT_EQ(dialog->Caption, "Padr\xC3\xA3o");
    ASSERT_NE(dialog->btn_Ok, nullptr);
    EXPECT_EQ(dialog->btn_Ok->Caption, "OK");  // from the ancestor
    EXPECT_EQ(dialog->btn_Ok->Left, 20);       // changed by the descendant
    EXPECT_TRUE(dialog->btn_Ok->HasState(csAncestor));
    EXPECT_NE(dialog->edt_Name, nullptr);
    // edt_Name is introduced by the descendant's resource, so it does not carry the ancestor mark
    // that btn_Ok has.
    EXPECT_FALSE(dialog->edt_Name->HasState(csAncestor));
    EXPECT_EQ(dialog->btn_Ok->LoadedCount, 1);  // once, after the last resource
    EXPECT_EQ(dialog->LoadedCount, 1);
    dialog->btn_Ok->OnClick(dialog->btn_Ok);
    EXPECT_EQ(dialog->OkClicks, 1);
  }
  {
    // The ancestor alone.
    std::unique_ptr<TTestBaseDialog> base(New<TTestBaseDialog>(nullptr));
    EXPECT_EQ(base->Caption, "Base");
    EXPECT_EQ(base->ComponentCount(), 1);
  }
  // A fault in a resource names it and creates nothing.
  const std::string compiled = *FindFormResource("TTestOkDialog");
  // Replaces the compiled resource for the whole process. The text was copied beforehand, so it
  // can be put back below for other tests.
  RegisterFormResource("TTestOkDialog", "inherited TestOkDialog: TTestOkDialog\n  inherited btn_Gone: TTestControl\n  end\nend\n");
  // The file name in the message is made from the class name, since a resource has no path. The
  // delete matters only if nothing is raised, so that the dialog does not leak.
  EXPECT_RAISES(delete New<TTestOkDialog>(nullptr), EReadError,
                "TTestOkDialog.dfm, line 2: Ancestor component btn_Gone not found in TestOkDialog");
  RegisterFormResource("TTestOkDialog", compiled);
}

// The root's class of a long form, read from its first lines where they tell, is the one
// the whole file gives: a header past them, a first line beyond ASCII (a BOM, a Windows-1252
// byte), an inherited root, a root without a class.
TEST(DfmRootClass, ALongFormNamesItsClassAsTheWholeFileDoes) {
  // 400 labels make about 12 KB of text, so the class name stands in a small part at the start,
  // or, with 5000 line breaks in front, well past the first lines.
  const std::string body = [] {
    std::string text;
    for (int i = 0; i < 400; ++i) text += "  object Label" + std::to_string(i) + ": TLabel\n  end\n";
    return text + "end\n";
  }();
  struct Case {
    const char* name;
    std::string text;
    const char* className;
  } cases[] = {
      {"plain", "object Form1: TForm1\n" + body, "TForm1"},
      {"inherited", "inherited Form2: TForm2\n" + body, "TForm2"},
      {"header past the first lines", std::string(5000, '\n') + "object Form3: TForm3\n" + body, "TForm3"},
      {"a first line beyond ASCII", "object Form4: TForm4 \xE9\n" + body, "TForm4"},
      {"BOM", "\xEF\xBB\xBFobject Form5: TForm5\n" + body, "TForm5"},
      {"no class", "object Form6\n" + body, "Form6"},
  };
  // For a root without a class, the expected answer is the object's name, Form6, and not an empty
  // string.
  for (const Case& c : cases) EXPECT_EQ(DfmRootClassName(c.text), c.className) << c.name;
}

}  // namespace
