// Image lists: pictures of one size kept by index (menu and button images).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vcl/graphics.h"

// Form files store the images as binary data ("Bitmap = { ... }", which the list reads
// and writes itself): the platform's image-list stream, whose header gives the count
// and size of the images and whose first Windows bitmap holds them side by side, in
// rows (a bare Windows bitmap is read too). The data is kept as read and written back
// unchanged until the images change.
class TCustomImageList : public TComponent {
  RTL_DECLARE_CLASS(TCustomImageList, TComponent)
public:
  explicit TCustomImageList(TComponent* owner) : TComponent(owner) {}

  int Width() const { return fWidth; }
  void SetWidth(int value);
  int Height() const { return fHeight; }
  void SetHeight(int value);
  int Count() const { return static_cast<int>(fImages.size()); }

  // Adds a picture (cut or padded to the list's size); returns its index.
  int Add(const TBitmap* image, const TBitmap* mask = nullptr);
  void Delete(int index);
  void Clear();
  // Copies image index into bitmap; false (bitmap unchanged) for an index outside the list.
  bool GetBitmap(int index, TBitmap* bitmap) const;

  // The stored form of the images.
  std::string GetData() const { return fData; }
  void SetData(const std::string& data);

  TNotifyEvent OnChange;

private:
  void Changed() { FireEvent(OnChange, this); }

  int fWidth = 16;
  int fHeight = 16;
  std::vector<std::unique_ptr<TBitmap>> fImages;
  std::string fData;
};

class TImageList : public TCustomImageList {
  RTL_DECLARE_CLASS(TImageList, TCustomImageList)
public:
  explicit TImageList(TComponent* owner) : TCustomImageList(owner) {}
};
