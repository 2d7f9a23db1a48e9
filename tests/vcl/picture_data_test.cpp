// Pictures read from a form file's binary data are written back with the same bytes,
// whether or not the data decodes as a bitmap.
#include <gtest/gtest.h>

#include <string>

#include "vcl/buttons.h"
#include "vcl/dfm_reader.h"
#include "dfm_test_classes.h"
#include "vcl/extctrls.h"
#include "vcl/graphics.h"
#include "vcl/menus.h"

namespace {

// The stored length (0x10) and 16 bytes that are no bitmap; a bitmap file cut short.
const std::string kNotABitmap = "100000000102030405060708090A0B0C0D0E0F10";
const std::string kCutBitmap = "3A000000424D3A000000000000003600000028000000010000000100";

std::string Control(const std::string& head, const std::string& data) {
  return "object Form1: TTestForm\r\n  object " + head + "\r\n    Left = 0\r\n    Top = 0\r\n" +
         (head.find("TImage") != std::string::npos ? "    Width = 105\r\n    Height = 105\r\n"
                                                   : "    Width = 75\r\n    Height = 25\r\n") +
         data + "  end\r\nend\r\n";
}

TEST(PictureData, UndecodableDataIsWrittenBackUnchanged) {
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"glyph", Control("BitBtn1: TBitBtn", "    Glyph.Data = {\r\n      " + kNotABitmap + "}\r\n")},
      {"cut glyph", Control("BitBtn1: TBitBtn", "    Glyph.Data = {\r\n      " + kCutBitmap + "}\r\n")},
      {"picture", Control("Image1: TImage", "    Picture.Data = {\r\n      07544269746D6170" + kNotABitmap + "}\r\n")},
      {"menu bitmap", "object Form1: TTestForm\r\n  object MainMenu1: TMainMenu\r\n    object Item1: TMenuItem\r\n"
                      "      Bitmap.Data = {\r\n        " + kNotABitmap + "}\r\n    end\r\n  end\r\nend\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TTestForm root(nullptr);
    ReadDfm(std::string_view(c.text), &root);
    EXPECT_EQ(WrittenText(&root), c.text);
  }
}

// A glyph that does not decode shows nothing but keeps its data through Assign.
TEST(PictureData, UndecodableGlyphKeepsItsDataWhenCopied) {
  TTestForm root(nullptr);
  std::string text = "object Form1: TTestForm\r\n  object BitBtn1: TBitBtn\r\n    Glyph.Data = {\r\n      " +
                     kNotABitmap + "}\r\n  end\r\nend\r\n";
  ReadDfm(std::string_view(text), &root);
  auto* button = dynamic_cast<TBitBtn*>(root.FindComponent("BitBtn1"));
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->Glyph()->Empty());
  EXPECT_EQ(button->Glyph()->Data().size(), 20u);
  TBitmap copy;
  copy.Assign(button->Glyph());
  EXPECT_EQ(copy.Data(), button->Glyph()->Data());
  EXPECT_TRUE(copy.HasContent());
}

}  // namespace
