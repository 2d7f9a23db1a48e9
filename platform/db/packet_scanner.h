// The rows of a data packet read straight from the file's bytes, without building a
// document: the rows are nearly all of a packet, and reading them into the table as they
// are met keeps one copy of the data in memory instead of three. The header (fields and
// parameters) is small and goes through the XML parser.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zdb::packet {

// Raises EDBClient "Invalid data packet: <reason>".
[[noreturn]] void Invalid(const std::string& reason);

// How the bytes beyond ASCII of a packet are read.
enum class TByteReading {
  Utf8,         // UTF-8; a byte that is not part of a well-formed sequence is Windows-1252
  Windows1252,  // every byte is one Windows-1252 character
};

// The text of raw bytes as UTF-8. `fellBack` is set when a byte was read as Windows-1252.
std::string ToUtf8(std::string_view bytes, TByteReading reading, bool* fellBack = nullptr);

// An attribute value as the file writes it, decoded: entities and character references
// replaced (a reference that names no character becomes U+FFFD, a surrogate pair written
// as two references one character), bytes read per `reading`, and, when `c1As1252`, the
// C1 controls U+0080 to U+009F read as the Windows-1252 characters of those numbers.
// Returns `raw` itself when nothing needs decoding, else a view of `scratch`. `fellBack` as
// for ToUtf8.
std::string_view DecodeValue(std::string_view raw, TByteReading reading, bool c1As1252, std::string& scratch,
                             bool* fellBack = nullptr);

// The position of the ROWDATA start tag that is a child of the root element, or npos.
// `rootName` receives the root element's name as written.
size_t FindRowData(std::string_view doc, std::string_view& rootName);

struct TScannedAttribute {
  std::string_view Name;
  std::string_view RawValue;  // between the quotes, as written
};

struct TScannedRow {
  std::vector<TScannedAttribute> Attributes;
  std::string_view Content;  // what stands between <ROW ...> and </ROW>, as written
};

// Appends up to count more bytes of the document to into; false at its end.
using TMoreBytes = std::function<bool(std::string& into, size_t count)>;

// Walks the ROW elements of ROWDATA in file order; elements of other names are skipped.
// It holds only a window of the document: what `more` gives is read as the rows need it.
class TRowScanner {
public:
  // `buffer` holds the document from its start, the ROWDATA start tag at rowDataAt.
  TRowScanner(std::string buffer, size_t rowDataAt, TMoreBytes more);
  // The next row, or false after </ROWDATA>. Raises on what is not well-formed. The row's
  // views stay valid until the next call.
  bool Next(TScannedRow& row);
  // After the last row: the rest of the document closes the root element and holds no
  // other element or text.
  void CheckEnd(std::string_view rootName);
  // ROW start tags in the window, counted quickly (for reserving room; nested rows may
  // count too).
  size_t CountRowsInWindow() const;
  // The window's bytes from the current place on, and whether it holds the document's end.
  size_t BytesInWindow() const { return fBuffer.size() - fPos; }
  bool WindowIsFinal() const { return fFinal; }

private:
  // Runs a step over the window; a step that meets the window's end before the
  // document's is run again over a longer window.
  template <class Step>
  auto OverWindow(Step step);
  bool Refill();

  std::string fBuffer;
  size_t fPos = 0;      // in fBuffer
  size_t fBase = 0;     // the document's offset of fBuffer[0]
  bool fFinal = false;  // fBuffer holds the document's end
  bool fDone = false;
  TMoreBytes fMore;
};

}  // namespace zdb::packet
