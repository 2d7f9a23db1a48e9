// Value conversions of the table store: dates as the platform keeps them (days since
// 1899-12-30, the time as the fraction), numbers as text, Base64 for binary fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zdb {

struct TDateParts {
  int Year = 1899, Month = 12, Day = 30;
  int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

// False when the parts do not name a real date or time.
bool TryEncodeDateTime(const TDateParts& parts, double& value);
TDateParts DecodeDateTime(double value);
// The current local date and time.
double Now();

// Packet forms: date YYYYMMDD; time hh:mm:ss with milliseconds glued on (hh:mm:ssmmm);
// dateTime YYYYMMDDThh:mm:ssmmm (a bare YYYYMMDD is accepted).
std::optional<double> ParsePacketDate(std::string_view text);
std::optional<double> ParsePacketTime(std::string_view text);
std::optional<double> ParsePacketDateTime(std::string_view text);
std::string FormatPacketDate(double value);
std::string FormatPacketTime(double value);
std::string FormatPacketDateTime(double value);

// Display and edit forms: yyyy-mm-dd, hh:nn:ss, and both with a blank between. The
// parser also takes dd/mm/yyyy and the packet forms.
std::string FormatDate(double value);
std::string FormatTime(double value);
std::string FormatDateTime(double value);
std::optional<double> ParseDateTimeText(std::string_view text);

// Whole numbers in decimal, with an optional sign; nothing else around them.
std::optional<int64_t> ParseInt64(std::string_view text);
// Decimal numbers with '.' as the decimal point (an exponent allowed).
std::optional<double> ParseFloat(std::string_view text);
// Shortest text that reads back to the same double, '.' as decimal point.
std::string FormatFloat(double value);

std::string Base64Encode(std::string_view bytes);
// Skips whitespace; nullopt on any other character outside the alphabet.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace zdb
