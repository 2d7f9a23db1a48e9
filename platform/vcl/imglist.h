// Image lists: pictures of one size kept by index (menu and button images).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vcl/graphics.h"

// Form files store the images as one bitmap ("Bitmap"): the images side by side, in
// rows, in a Windows bitmap (a platform image-list stream holding one is read too).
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
