/*
 * Holds pictures of one common size together with the binary form they were loaded from. SetData
 * cuts the stored strip into separate bitmaps and keeps the bytes; Add, Delete and Clear drop
 * those bytes, because they would no longer describe the pictures. Changing the width or height
 * empties the list.
 */
#include "vcl/imglist.h"

#include <algorithm>

RTL_IMPLEMENT_CLASS(TCustomImageList) {}

RTL_IMPLEMENT_CLASS(TImageList) {
  b.Property<int>("Height", &TCustomImageList::Height, &TCustomImageList::SetHeight, Variant(16));
  b.Property<int>("Width", &TCustomImageList::Width, &TCustomImageList::SetWidth, Variant(16));
  b.Event<TNotifyEvent>("OnChange", &TCustomImageList::OnChange);
}

void TCustomImageList::SetWidth(int value) {
  if (value == fWidth) return;
  fWidth = std::max(1, value);
  Clear();
}

void TCustomImageList::SetHeight(int value) {
  if (value == fHeight) return;
  fHeight = std::max(1, value);
  Clear();
}

// The second bitmap is ignored. A null image still adds an entry, of the list's size and with no
// pixels copied into it.
int TCustomImageList::Add(const TBitmap* image, const TBitmap*) {
  auto copy = std::make_unique<TBitmap>();
  copy->SetSize(fWidth, fHeight);
  if (image != nullptr)
    for (int y = 0; y < std::min(fHeight, image->Height()); ++y)
      for (int x = 0; x < std::min(fWidth, image->Width()); ++x) copy->SetPixel(x, y, image->Pixel(x, y));
  fImages.push_back(std::move(copy));
  fData.clear();
  Changed();
  return Count() - 1;
}

void TCustomImageList::Delete(int index) {
  if (index < 0 || index >= Count()) throw EInvalidOperation("Invalid image list index");
  fImages.erase(fImages.begin() + index);
  fData.clear();
  Changed();
}

void TCustomImageList::Clear() {
  if (fImages.empty() && fData.empty()) return;
  fImages.clear();
  fData.clear();
  Changed();
}

bool TCustomImageList::GetBitmap(int index, TBitmap* bitmap) const {
  if (bitmap == nullptr || index < 0 || index >= Count()) return false;
  bitmap->Assign(fImages[index].get());
  return true;
}

void TCustomImageList::SetData(const std::string& data) {
  fImages.clear();
  // A platform image-list stream starts "IL", version, then the image count, the
  // capacity, the growth step and the images' width and height (16 bits each); the
  // first Windows bitmap after it holds the images, side by side in rows.
  auto word = [&](size_t at) {
    return static_cast<int>(static_cast<unsigned char>(data[at]) | (static_cast<unsigned char>(data[at + 1]) << 8));
  };
  // -1 means that no header gave a count, so the strip's size decides it.
  int count = -1;
  if (data.size() >= 14 && data.compare(0, 2, "IL") == 0) {
    count = word(4);
    if (word(10) > 0 && word(12) > 0) {
      fWidth = word(10);
      fHeight = word(12);
    }
  }
  size_t at = data.find("BM");
  TBitmap strip;
  if (at != std::string::npos && strip.LoadFromBmp(data.substr(at))) {
    // A 64 x 32 strip of 16 x 16 images gives 4 per row, 2 rows and 8 available. A header count of
    // 5 is kept, and image 4 starts at (0, 16); a count of 12 would be cut to 8.
    int perRow = std::max(1, strip.Width() / fWidth);
    int rows = strip.Height() / fHeight;
    int available = perRow * rows;
    if (count < 0 || count > available) count = available;
    for (int i = 0; i < count; ++i) {
      auto image = std::make_unique<TBitmap>();
      image->SetSize(fWidth, fHeight);
      int ox = (i % perRow) * fWidth, oy = (i / perRow) * fHeight;
      for (int y = 0; y < fHeight; ++y)
        for (int x = 0; x < fWidth; ++x) image->SetPixel(x, y, strip.Pixel(ox + x, oy + y));
      fImages.push_back(std::move(image));
    }
  }
  // Stored even when nothing decoded: the list then has no images but still returns the bytes from
  // GetData.
  fData = data;
  Changed();
}
