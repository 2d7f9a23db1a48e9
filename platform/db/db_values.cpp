/*
 * Converts dates, numbers and bytes to text and back. A date-time is a double: whole days from
 * kEpoch, with the time of day as the fraction. The date parsers collect a TDateParts and leave
 * the range checks to TryEncodeDateTime, while the formatters take the value apart with
 * DecodeDateTime. Parsers that return an optional answer malformed text with nullopt instead of
 * throwing. The functions keep no state between calls.
 */
#include "db/db_values.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace zdb {

namespace {

using namespace std::chrono;

// The platform's day 0.
constexpr sys_days kEpoch = 1899y / December / 30;

// Does not validate: 31 April can be built, and ok() on the result tells that it is no real date.
year_month_day CivilDate(int y, int m, int d) {
  return year_month_day{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
}

// Takes exactly count ASCII digits, with no sign or space, and leaves out untouched on failure.
// Callers ask for four digits at most, so the int cannot overflow.
bool Digits(std::string_view text, size_t pos, size_t count, int& out) {
  if (pos + count > text.size()) return false;
  int value = 0;
  for (size_t i = pos; i < pos + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  out = value;
  return true;
}

// hh:mm:ss, then optionally milliseconds (glued, or after '.' or ','); false when malformed.
bool ParseTimeParts(std::string_view text, TDateParts& parts) {
  // The shortest form is hh:mm. Ranges are not tested here: "25:00" passes and is refused later by
  // TryEncodeDateTime.
  if (!Digits(text, 0, 2, parts.Hour) || text.size() < 5 || text[2] != ':' || !Digits(text, 3, 2, parts.Minute))
    return false;
  parts.Second = 0;
  parts.Millisecond = 0;
  if (text.size() == 5) return true;
  if (text[5] != ':' || !Digits(text, 6, 2, parts.Second)) return false;
  // The two digits just read at position 6 prove that there are at least eight characters.
  std::string_view rest = text.substr(8);
  if (!rest.empty() && (rest[0] == '.' || rest[0] == ',')) rest.remove_prefix(1);
  if (rest.empty()) return true;
  if (rest.size() > 3) return false;
  int ms = 0;
  if (!Digits(rest, 0, rest.size(), ms)) return false;
  // The digits are a decimal fraction, so short ones are scaled up: ".5" is 500 ms and ".25" is
  // 250 ms.
  for (size_t i = rest.size(); i < 3; ++i) ms *= 10;
  parts.Millisecond = ms;
  return true;
}

std::optional<double> Encode(const TDateParts& parts) {
  double value;
  if (!TryEncodeDateTime(parts, value)) return std::nullopt;
  return value;
}

}  // namespace

// Leaves value alone when it returns false. The plain range tests come before CivilDate, which
// casts to unsigned; ok() then catches dates such as 30 February.
bool TryEncodeDateTime(const TDateParts& p, double& value) {
  if (p.Year < 1 || p.Year > 9999 || p.Month < 1 || p.Month > 12 || p.Day < 1 || p.Day > 31 ||
      !CivilDate(p.Year, p.Month, p.Day).ok())
    return false;
  if (p.Hour < 0 || p.Hour > 23 || p.Minute < 0 || p.Minute > 59 || p.Second < 0 || p.Second > 59 ||
      p.Millisecond < 0 || p.Millisecond > 999)
    return false;
  double days = static_cast<double>((sys_days{CivilDate(p.Year, p.Month, p.Day)} - kEpoch).count());
  // The time is a fraction of the 86400000 ms in a day: 06:00 is 21600000 ms, or 0.25. On
  // 1899-12-29, day -1, that gives -1.25.
  double time = (p.Hour * 3600000.0 + p.Minute * 60000.0 + p.Second * 1000.0 + p.Millisecond) / 86400000.0;
  // Before day 0 the platform keeps the time as a positive fraction of a negative day.
  value = days >= 0 ? days + time : days - time;
  return true;
}

TDateParts DecodeDateTime(double value) {
  TDateParts parts;
  // The limit lies a little beyond the end of year 9999 (day 2958465) and keeps the integer
  // conversions below in range. Values past it, infinities and NaN yield a default TDateParts.
  if (!std::isfinite(value) || std::fabs(value) > 3.0e6) return parts;
  double whole = std::trunc(value);
  // The fraction is used by size, without its sign: -1.25 is day -1 at 06:00.
  int64_t ms = std::llround(std::fabs(value - whole) * 86400000.0);
  // Rounding can reach a full day: 1.9999999999 rounds to 86400000 ms and becomes day 2 at 00:00,
  // not hour 24.
  if (ms >= 86400000) {
    ms -= 86400000;
    whole += value >= 0 ? 1 : -1;
  }
  const year_month_day date{kEpoch + days{static_cast<int64_t>(whole)}};
  parts.Year = static_cast<int>(date.year());
  parts.Month = static_cast<int>(static_cast<unsigned>(date.month()));
  parts.Day = static_cast<int>(static_cast<unsigned>(date.day()));
  parts.Hour = static_cast<int>(ms / 3600000);
  parts.Minute = static_cast<int>(ms / 60000 % 60);
  parts.Second = static_cast<int>(ms / 1000 % 60);
  parts.Millisecond = static_cast<int>(ms % 1000);
  return parts;
}

double Now() {
  std::timespec ts{};
  std::timespec_get(&ts, TIME_UTC);
  std::tm local{};
  time_t seconds = ts.tv_sec;
  localtime_r(&seconds, &local);
  // tm_year counts from 1900 and tm_mon from 0. tm_sec may be 60 in a leap second, which
  // TryEncodeDateTime refuses, so it is capped at 59.
  TDateParts parts{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                   local.tm_min,         std::min(local.tm_sec, 59), static_cast<int>(ts.tv_nsec / 1000000)};
  double value = 0;
  TryEncodeDateTime(parts, value);
  return value;
}

std::optional<double> ParsePacketDate(std::string_view text) {
  TDateParts parts;
  // Needs exactly eight digits, yyyymmdd; "20240230" gets through here and fails in Encode.
  if (text.size() != 8 || !Digits(text, 0, 4, parts.Year) || !Digits(text, 4, 2, parts.Month) ||
      !Digits(text, 6, 2, parts.Day))
    return std::nullopt;
  return Encode(parts);
}

std::optional<double> ParsePacketTime(std::string_view text) {
  // The text sets just the time; the date stays at the defaults of TDateParts.
  TDateParts parts;
  if (!ParseTimeParts(text, parts)) return std::nullopt;
  return Encode(parts);
}

std::optional<double> ParsePacketDateTime(std::string_view text) {
  TDateParts parts;
  if (text.size() < 8 || !Digits(text, 0, 4, parts.Year) || !Digits(text, 4, 2, parts.Month) ||
      !Digits(text, 6, 2, parts.Day))
    return std::nullopt;
  // The time may be left out, but a separator must be followed by one: "20240131T" is refused.
  if (text.size() > 8) {
    if (text[8] != 'T' && text[8] != 't' && text[8] != ' ') return std::nullopt;
    if (!ParseTimeParts(text.substr(9), parts)) return std::nullopt;
  }
  return Encode(parts);
}

std::string FormatPacketDate(double value) {
  TDateParts p = DecodeDateTime(value);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", p.Year, p.Month, p.Day);
  return buffer;
}

std::string FormatPacketTime(double value) {
  TDateParts p = DecodeDateTime(value);
  char buffer[24];
  // Milliseconds are glued to the seconds without a separator: 09:05:07 and 30 ms give
  // "09:05:07030", a form ParseTimeParts reads back.
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d%03d", p.Hour, p.Minute, p.Second, p.Millisecond);
  return buffer;
}

std::string FormatPacketDateTime(double value) { return FormatPacketDate(value) + "T" + FormatPacketTime(value); }

namespace {

// Writes value as width digits, with leading zeros (value from 0 to 10^width - 1).
char* PutDigits(char* at, int value, int width) {
  // Fills from the right, then returns the position after the last digit so that calls can be
  // chained. No terminator is written.
  for (int i = width - 1; i >= 0; --i) {
    at[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return at + width;
}

// YYYY-MM-DD; a year beyond four digits as printf writes it.
void AppendDate(std::string& out, const TDateParts& p) {
  // DecodeDateTime also accepts values outside these years, which four digits cannot hold;
  // PutDigits would drop the leading digits.
  if (p.Year < 0 || p.Year > 9999) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", p.Year, p.Month, p.Day);
    out += buffer;
    return;
  }
  // Exactly the ten characters of YYYY-MM-DD, appended by range because there is no terminating
  // null.
  char buffer[10];
  char* at = PutDigits(buffer, p.Year, 4);
  *at++ = '-';
  at = PutDigits(at, p.Month, 2);
  *at++ = '-';
  at = PutDigits(at, p.Day, 2);
  out.append(buffer, at);
}

// HH:MM:SS, and .mmm when there are milliseconds.
void AppendTime(std::string& out, const TDateParts& p) {
  char buffer[12];
  char* at = PutDigits(buffer, p.Hour, 2);
  *at++ = ':';
  at = PutDigits(at, p.Minute, 2);
  *at++ = ':';
  at = PutDigits(at, p.Second, 2);
  if (p.Millisecond != 0) {
    *at++ = '.';
    at = PutDigits(at, p.Millisecond, 3);
  }
  out.append(buffer, at);
}

}  // namespace

std::string FormatDate(double value) {
  std::string out;
  AppendDate(out, DecodeDateTime(value));
  return out;
}

std::string FormatTime(double value) {
  std::string out;
  AppendTime(out, DecodeDateTime(value));
  return out;
}

std::string FormatDateTime(double value) {
  const TDateParts p = DecodeDateTime(value);
  std::string out;
  AppendDate(out, p);
  // Midnight is written as a date alone, so a value at 00:00 looks the same as a plain date.
  if (p.Hour == 0 && p.Minute == 0 && p.Second == 0 && p.Millisecond == 0) return out;
  out += ' ';
  AppendTime(out, p);
  return out;
}

std::optional<double> ParseDateTimeText(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  TDateParts parts;
  std::string_view timePart;
  bool haveDate = false;
  // The separators' positions select the form, and the length test comes first so that the
  // indexing stays within the text.
  if (text.size() >= 10 && text[4] == '-' && text[7] == '-') {  // yyyy-mm-dd
    haveDate = Digits(text, 0, 4, parts.Year) && Digits(text, 5, 2, parts.Month) && Digits(text, 8, 2, parts.Day);
    timePart = text.substr(10);
  } else if (text.size() >= 10 && text[2] == '/' && text[5] == '/') {  // dd/mm/yyyy
    haveDate = Digits(text, 0, 2, parts.Day) && Digits(text, 3, 2, parts.Month) && Digits(text, 6, 4, parts.Year);
    timePart = text.substr(10);
  } else if (text.size() >= 8 && text[2] != ':') {
    // Compact form, such as "20240131". A text like "12:30:15" is also eight long, but its colon
    // at index 2 sends it to the time branch.
    return ParsePacketDateTime(text);
  } else {
    return ParsePacketTime(text);  // a time alone: day 0
  }
  if (!haveDate) return std::nullopt;
  if (!timePart.empty()) {
    if (timePart[0] != ' ' && timePart[0] != 'T') return std::nullopt;
    timePart.remove_prefix(1);
    while (!timePart.empty() && timePart.front() == ' ') timePart.remove_prefix(1);
    // Trailing spaces were trimmed at the start, so a date followed by blanks counts as a date
    // alone, while "2024-01-31T" fails here on the empty time.
    if (!ParseTimeParts(timePart, parts)) return std::nullopt;
  }
  return Encode(parts);
}

std::optional<int64_t> ParseInt64(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const char* begin = text.data();
  const char* end = begin + text.size();
  // from_chars does not accept a leading plus, so it is stepped over.
  if (*begin == '+') ++begin;
  int64_t value = 0;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  // The whole text must be used: "12a" stops before the end and is refused, as is a number that
  // overflows int64_t.
  if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
  return value;
}

std::optional<double> ParseFloat(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (*begin == '+') ++begin;
  double value = 0;
  auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
  // from_chars also reads "inf" and "nan"; the isfinite test turns those away.
  if (ec != std::errc() || ptr != end || begin == end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string FormatFloat(double value) {
  char buffer[64];
  // Writes the shortest text that reads back as the same double, independent of the locale: 0.1
  // gives "0.1".
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc()) return "0";
  return std::string(buffer, ptr);
}

std::string Base64Encode(std::string_view bytes) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    // The casts matter where char is signed: a byte from 0x80 up would otherwise extend its sign
    // over the other bytes.
    uint32_t n = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                 static_cast<unsigned char>(bytes[i + 2]);
    out += alphabet[n >> 18];
    out += alphabet[n >> 12 & 63];
    out += alphabet[n >> 6 & 63];
    out += alphabet[n & 63];
  }
  // One byte left gives two characters and "==", two give three and "=": "M" becomes "TQ==" and
  // "Ma" becomes "TWE=".
  if (i < bytes.size()) {
    uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += alphabet[n >> 18];
    out += alphabet[n >> 12 & 63];
    out += i + 1 < bytes.size() ? alphabet[n >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

// Skips blanks and line breaks and does not require padding: "TQ" and "TQ==" both give "M". Bits
// left over at the end are dropped.
std::optional<std::string> Base64Decode(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  uint32_t acc = 0;
  int bits = 0;
  bool padding = false;
  for (char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '+') v = 62;
    else if (c == '/') v = 63;
    else if (c == '=') { padding = true; continue; }
    else if (c == ' ' || c == '\r' || c == '\n' || c == '\t') continue;
    else return std::nullopt;
    if (padding) return std::nullopt;  // data after the padding
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    // A byte is taken as soon as eight bits are waiting. For "TQ", 19 and 16 make 1232 in twelve
    // bits; shifted right by four that is 77, "M". Older bits pushed out of the top of acc have
    // already been written.
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>(acc >> bits & 0xFF));
    }
  }
  return out;
}

}  // namespace zdb
