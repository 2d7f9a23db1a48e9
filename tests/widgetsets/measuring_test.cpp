// Text and screen measured by the widgetset: AutoSize labels take the extents the
// widgetset gives (without a display, the fixed formula: 6 x 13 pixels a character in
// the default font), a designed form keeps the sizes of its form file whatever the
// widgetset measures, and forms centre on the widgetset's screen.
#include <gtest/gtest.h>

#include <string>

#include "vcl/forms.h"
#include "vcl/graphics.h"
#include "vcl/stdctrls.h"
#include "vcl/widgetset.h"

namespace {

struct LabelCase {
  const char* Row;
  const char* Caption;
  bool WordWrap;
  int Width;  // the width a wrapped label keeps
  int ExpectedWidth;
  int ExpectedHeight;
};

class LabelAutoSize : public ::testing::TestWithParam<LabelCase> {};

// The sizes labels of the plug-in's dialogs have always taken without a display.
TEST_P(LabelAutoSize, TheFormulaOfTheWidgetsetWithoutADisplay) {
  const LabelCase& c = GetParam();
  TForm* form = New<TForm>(nullptr);
  auto* label = new TLabel(form);
  label->SetParent(form);
  label->SetWidth(c.Width);
  label->SetWordWrap(c.WordWrap);
  label->SetCaption(c.Caption);
  EXPECT_EQ(label->Width(), c.ExpectedWidth);
  EXPECT_EQ(label->Height(), c.ExpectedHeight);
  FreeAndNil(form);
}

INSTANTIATE_TEST_SUITE_P(
    Measuring, LabelAutoSize,
    ::testing::Values(LabelCase{"OneLine", "Hello world", false, 0, 66, 13},
                      LabelCase{"AccelCharNotShown", "&Nome", false, 0, 24, 13},
                      LabelCase{"TwoLinesLongestCounts", "a\r\nbcd", false, 0, 18, 26},
                      LabelCase{"TrailingLineBreak", "ab\n", false, 0, 12, 26},
                      LabelCase{"WrapByWords", "one two three", true, 40, 40, 39},
                      LabelCase{"WrapBreaksALongWord", "abcdefghijklmno", true, 40, 40, 39},
                      LabelCase{"WrapWordsThenALongWord", "ab abcdefghij", true, 40, 40, 39},
                      LabelCase{"WrapNarrowerThanACharacter", "ab", true, 3, 3, 26}),
    [](const auto& info) { return std::string(info.param.Row); });

// A backend with a font of its own: 10 pixels a character, 20 a line, a screen of
// 1920 x 1080.
class TWideFontWidgetSet : public TWidgetSet {
public:
  TWideFontWidgetSet() : fPrevious(InstalledWidgetSet()) { SetWidgetSet(this); }
  ~TWideFontWidgetSet() override { SetWidgetSet(fPrevious); }
  TSize TextExtent(const TFont& font, std::string_view text) override {
    return {static_cast<int>(text.size()) * 10, LineHeight(font)};
  }
  int LineHeight(const TFont&) override { return 20; }
  TSize ScreenSize() override { return {1920, 1080}; }

private:
  TWidgetSet* fPrevious;
};

TEST(Measuring, ALabelTakesTheExtentItsWidgetsetMeasures) {
  TWideFontWidgetSet widgetset;
  TForm* form = New<TForm>(nullptr);
  auto* label = new TLabel(form);
  label->SetParent(form);
  label->SetCaption("Hello world");
  EXPECT_EQ(label->Width(), 110);
  EXPECT_EQ(label->Height(), 20);
  label->SetWidth(60);
  label->SetWordWrap(true);
  EXPECT_EQ(label->Height(), 40);  // "Hello" and "world"
  FreeAndNil(form);
}

// The designer's labels keep the size their form file gives: a size measured by the
// fonts of the machine never reaches a user's form.
TEST(Measuring, ADesignedLabelKeepsItsSizeWhateverTheWidgetsetMeasures) {
  TWideFontWidgetSet widgetset;
  TForm* form = New<TForm>(nullptr);
  auto* label = new TLabel(form);
  label->SetParent(form);
  label->SetBounds(8, 8, 41, 13);
  form->SetDesigning(true);
  label->SetCaption("A caption much longer than the label");
  label->Font()->SetSize(14);
  EXPECT_EQ(label->BoundsRect(), (TRect{8, 8, 49, 21}));
  FreeAndNil(form);
}

TEST(Measuring, TheScreenIsTheWidgetsets) {
  EXPECT_EQ(Screen->Width(), 1024);
  EXPECT_EQ(Screen->Height(), 768);
  TWideFontWidgetSet widgetset;
  EXPECT_EQ(Screen->Width(), 1920);
  TForm* form = New<TForm>(nullptr);
  form->SetBounds(0, 0, 400, 300);
  form->SetPosition(poScreenCenter);
  form->Show();
  EXPECT_EQ(form->Left(), 760);
  EXPECT_EQ(form->Top(), 390);
  FreeAndNil(form);
}

}  // namespace
