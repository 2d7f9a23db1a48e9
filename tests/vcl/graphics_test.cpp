// Colours by name and number, fonts and bitmaps as form files store them.
#include <gtest/gtest.h>

#include "vcl/graphics.h"
#include "tests/support/bmp_file.h"

namespace {

// A 4-bit bitmap of 3 x 2 with two palette colours, blue and red. Bottom row first:
// 1 0 1, then the top row 0 1 0.
std::string FourBitBmp() {
  return zorv_test::BmpFile(3, 2, 4, {0x0000FF, 0xFF0000}, std::string("\x10\x10\0\0\x01\x00\0\0", 8));
}

TEST(Graphics, PalettedBitmapsAndRefusedData) {
  TBitmap bitmap;
  ASSERT_TRUE(bitmap.LoadFromBmp(FourBitBmp()));
  EXPECT_EQ(bitmap.Width(), 3);
  EXPECT_EQ(bitmap.Height(), 2);
  EXPECT_EQ(bitmap.Pixel(0, 0), 0x0000FFu);
  EXPECT_EQ(bitmap.Pixel(1, 0), 0xFF0000u);
  EXPECT_EQ(bitmap.Pixel(0, 1), 0xFF0000u);
  // Truncated or foreign data leaves the bitmap as it was.
  std::string cut = FourBitBmp().substr(0, 60);
  EXPECT_FALSE(bitmap.LoadFromBmp(cut));
  EXPECT_FALSE(bitmap.LoadFromBmp("GIF89a"));
  EXPECT_EQ(bitmap.Width(), 3);
  // Stored form: the length of the bitmap file, then the file.
  std::string data;
  std::string bmp = FourBitBmp();
  zorv_test::AppendLittleEndian(data, static_cast<uint32_t>(bmp.size()), 4);
  data += bmp;
  TBitmap stored;
  stored.SetData(data);
  EXPECT_EQ(stored.Width(), 3);
  EXPECT_EQ(stored.Data(), data);
}

TEST(Graphics, ColoursByNameAndNumber) {
  EXPECT_EQ(ColorToString(clBtnFace), "clBtnFace");
  EXPECT_EQ(ColorToString(0x123456), "$00123456");
  EXPECT_EQ(StringToColor("clRed"), clRed);
  EXPECT_EQ(StringToColor("$00FF0000"), clBlue);
  EXPECT_EQ(StringToColor("255"), clRed);
  EXPECT_THROW(StringToColor("reddish"), EConvertError);
  TFont font;
  font.SetSize(8);
  EXPECT_EQ(font.Height(), -11);
  EXPECT_EQ(font.Size(), 8);
}

}  // namespace
