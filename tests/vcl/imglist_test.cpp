// Image lists read from their stored bitmap and copied out by index.
#include <gtest/gtest.h>

#include "vcl/imglist.h"
#include "vcl/menus.h"
#include "tests/support/bmp_file.h"

namespace {

using zorv_test::TrueColourBmp;

TEST(ImageList, ImagesSideBySideAreCutByTheListSize) {
  TImageList list(nullptr);
  // Four images of 16 x 16: red, green, blue, white, in one row.
  list.SetData(TrueColourBmp(64, 16, [](int x, int) -> uint32_t {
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
