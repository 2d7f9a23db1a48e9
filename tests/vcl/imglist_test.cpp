// Image lists read from their stored bitmap and copied out by index.
#include <gtest/gtest.h>

#include "vcl/imglist.h"
#include "vcl/menus.h"

namespace {

// A 24-bit bottom-up Windows bitmap file of width x height, pixel (x, y) = colour(x, y).
std::string MakeBmp(int width, int height, uint32_t (*colour)(int, int)) {
  auto le = [](std::string& s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  int stride = (width * 3 + 3) / 4 * 4;
  std::string s = "BM";
  le(s, 54 + stride * height, 4);
  le(s, 0, 4);
  le(s, 54, 4);
  le(s, 40, 4);
  le(s, width, 4);
  le(s, height, 4);
  le(s, 1, 2);
  le(s, 24, 2);
  le(s, 0, 4);
  le(s, stride * height, 4);
  le(s, 0, 4);
  le(s, 0, 4);
  le(s, 0, 4);
  le(s, 0, 4);
  for (int y = height - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < width; ++x) le(row, colour(x, y), 3);
    row.resize(stride, '\0');
    s += row;
  }
  return s;
}

TEST(ImageList, ImagesSideBySideAreCutByTheListSize) {
  TImageList list(nullptr);
  // Four images of 16 x 16: red, green, blue, white, in one row.
  list.SetData(MakeBmp(64, 16, [](int x, int) -> uint32_t {
    static const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    return colours[x / 16];
  }));
  ASSERT_EQ(list.Count(), 4);
  TBitmap bitmap;
  ASSERT_TRUE(list.GetBitmap(2, &bitmap));
  EXPECT_EQ(bitmap.Width(), 16);
  EXPECT_EQ(bitmap.Height(), 16);
  EXPECT_EQ(bitmap.Pixel(5, 5), 0x0000FFu);
  EXPECT_FALSE(list.GetBitmap(4, &bitmap));
  EXPECT_EQ(bitmap.Pixel(5, 5), 0x0000FFu);  // unchanged

  // Into a menu item's bitmap, as the menu build does.
  TMenuItem item(nullptr);
  list.GetBitmap(1, item.Bitmap());
  EXPECT_EQ(item.Bitmap()->Pixel(0, 15), 0x00FF00u);
  list.SetData("not a picture");
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
