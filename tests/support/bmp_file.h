// Windows bitmap files made in memory, for tests of the code that reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorv_test {

// Appends v as `bytes` little-endian bytes.
inline void AppendLittleEndian(std::string& s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A bitmap file: its file and info headers, the palette (0xRRGGBB colours, for 8 bits
// a pixel or fewer) and the pixel rows as given (bottom row first, each padded to four
// bytes).
inline std::string BmpFile(int width, int height, int bitsPerPixel, const std::vector<uint32_t>& palette,
                           const std::string& rows) {
  const uint32_t offset = 14 + 40 + 4 * static_cast<uint32_t>(palette.size());
  std::string s = "BM";
  AppendLittleEndian(s, offset + static_cast<uint32_t>(rows.size()), 4);
  AppendLittleEndian(s, 0, 4);
  AppendLittleEndian(s, offset, 4);
  AppendLittleEndian(s, 40, 4);
  AppendLittleEndian(s, static_cast<uint32_t>(width), 4);
  AppendLittleEndian(s, static_cast<uint32_t>(height), 4);
  AppendLittleEndian(s, 1, 2);
  AppendLittleEndian(s, static_cast<uint32_t>(bitsPerPixel), 2);
  AppendLittleEndian(s, 0, 4);
  AppendLittleEndian(s, static_cast<uint32_t>(rows.size()), 4);
  AppendLittleEndian(s, 0, 4);
  AppendLittleEndian(s, 0, 4);
  AppendLittleEndian(s, static_cast<uint32_t>(palette.size()), 4);
  AppendLittleEndian(s, 0, 4);
  // The palette's entries are stored blue, green, red, then a zero byte.
  for (uint32_t colour : palette) AppendLittleEndian(s, colour, 4);
  return s + rows;
}

// A 24-bit bitmap of width x height whose pixel (x, y) is colour(x, y).
inline std::string TrueColourBmp(int width, int height, uint32_t (*colour)(int, int)) {
  const int stride = (width * 3 + 3) / 4 * 4;
  std::string rows;
  for (int y = height - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < width; ++x) AppendLittleEndian(row, colour(x, y), 3);
    row.resize(static_cast<size_t>(stride), '\0');
    rows += row;
  }
  return BmpFile(width, height, 24, {}, rows);
}

}  // namespace zorv_test
