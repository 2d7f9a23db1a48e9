/*
 * Converts and compares tagged values whose type tag says which alternative of fValue is held.
 * Double, Currency and Date share the double alternative and differ only in the tag, so the
 * factories build a double and then change the tag. Integer conversion runs through AsInt64, which
 * AsInteger narrows and AsDouble falls back on for types that hold neither a double nor text.
 * Comparison is built on these conversions, so comparing values of different types can raise the
 * same errors.
 */
#include "rtl/variant.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "rtl/exceptions.h"

namespace {

std::string FormatDouble(double value) {
  // Whole numbers below 1e15 print without an exponent: 3.0 gives "3", while 1e15 takes the other
  // branch and gives "1e+15". Infinity and NaN fail this test too. Fifteen significant digits hide
  // binary noise, so 0.1 + 0.2 gives "0.3".
  if (value == std::floor(value) && std::fabs(value) < 1e15) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    return buffer;
  }
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  return buffer;
}

[[noreturn]] void CastError(const char* from, const char* to) {
  throw EVariantError(std::string("Could not convert variant of type (") + from + ") into type (" + to + ")");
}

const char* TypeName(TVarType type) {
  switch (type) {
    case TVarType::varEmpty: return "Empty";
    case TVarType::varNull: return "Null";
    case TVarType::varBoolean: return "Boolean";
    case TVarType::varInteger: return "Integer";
    case TVarType::varInt64: return "Int64";
    case TVarType::varDouble: return "Double";
    case TVarType::varCurrency: return "Currency";
    case TVarType::varDate: return "Date";
    case TVarType::varString: return "String";
  }
  return "Unknown";
}

bool ParseInt64(const std::string& text, int64_t& out) {
  if (text.empty()) return false;
  // strtoll sets errno on overflow but does not clear it on success, so an old error would
  // otherwise reject good text. Leading blanks are accepted, trailing characters are not, and out
  // is left alone on failure.
  errno = 0;
  char* end = nullptr;
  long long value = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  out = value;
  return true;
}

}  // namespace

Variant Variant::Null() {
  Variant v;
  v.fType = TVarType::varNull;
  return v;
}

Variant Variant::FromCurrency(double value) {
  // Rounds to four decimals, halves away from zero: 1.23456 becomes 12345.6, then 12346, then
  // 1.2346.
  Variant v(std::round(value * 10000.0) / 10000.0);
  v.fType = TVarType::varCurrency;
  return v;
}

Variant Variant::FromDate(double value) {
  Variant v(value);
  v.fType = TVarType::varDate;
  return v;
}

std::string Variant::AsString() const {
  switch (fType) {
    case TVarType::varEmpty:
    case TVarType::varNull: return "";
    case TVarType::varBoolean: return std::get<bool>(fValue) ? "True" : "False";
    case TVarType::varInteger: return std::to_string(std::get<int32_t>(fValue));
    case TVarType::varInt64: return std::to_string(std::get<int64_t>(fValue));
    case TVarType::varDouble:
    case TVarType::varCurrency:
    case TVarType::varDate: return FormatDouble(std::get<double>(fValue));
    case TVarType::varString: return std::get<std::string>(fValue);
  }
  return "";
}

int64_t Variant::AsInt64() const {
  switch (fType) {
    case TVarType::varEmpty: return 0;
    case TVarType::varNull: CastError("Null", "Int64");
    case TVarType::varBoolean: return std::get<bool>(fValue) ? -1 : 0;
    case TVarType::varInteger: return std::get<int32_t>(fValue);
    case TVarType::varInt64: return std::get<int64_t>(fValue);
    case TVarType::varDouble:
    case TVarType::varCurrency:
    case TVarType::varDate: {
      // Rounded; a number no 64-bit integer holds (or none at all) is an error.
      double value = std::round(std::get<double>(fValue));
      // The upper bound is exclusive because 2^63 itself does not fit. The condition is written
      // negated so that NaN, which fails every comparison, is caught before the cast, whose result
      // would be undefined.
      if (!(value >= -0x1p63 && value < 0x1p63)) CastError(TypeName(fType), "Int64");
      return static_cast<int64_t>(value);
    }
    case TVarType::varString: {
      int64_t out = 0;
      const std::string& text = std::get<std::string>(fValue);
      if (!ParseInt64(text, out)) throw EConvertError("'" + text + "' is not a valid integer value");
      return out;
    }
  }
  return 0;
}

int32_t Variant::AsInteger() const {
  int64_t value = AsInt64();
  // Text such as "3000000000" parses as 64 bits and fails only here, with EVariantError rather
  // than EConvertError.
  if (value < INT32_MIN || value > INT32_MAX) CastError(TypeName(fType), "Integer");
  return static_cast<int32_t>(value);
}

double Variant::AsDouble() const {
  switch (fType) {
    case TVarType::varDouble:
    case TVarType::varCurrency:
    case TVarType::varDate: return std::get<double>(fValue);
    case TVarType::varString: {
      const std::string& text = std::get<std::string>(fValue);
      char* end = nullptr;
      double value = std::strtod(text.c_str(), &end);
      // Empty text needs its own test, since strtod stops at its terminator just as after a
      // complete number.
      if (text.empty() || *end != '\0') throw EConvertError("'" + text + "' is not a valid floating point value");
      return value;
    }
    default: return static_cast<double>(AsInt64());
  }
}

bool Variant::AsBoolean() const {
  switch (fType) {
    case TVarType::varEmpty: return false;
    case TVarType::varNull: CastError("Null", "Boolean");
    case TVarType::varBoolean: return std::get<bool>(fValue);
    case TVarType::varString: {
      const std::string& text = std::get<std::string>(fValue);
      if (strcasecmp(text.c_str(), "true") == 0) return true;
      if (strcasecmp(text.c_str(), "false") == 0) return false;
      int64_t number = 0;
      // Text counts as a number only when it is a whole one: "5" is true and "0" is false, but
      // "1.5" raises.
      if (ParseInt64(text, number)) return number != 0;
      CastError("String", "Boolean");
    }
    // Compared without rounding, so 0.4 is true although AsInt64 gives 0 for it.
    default: return AsDouble() != 0.0;
  }
}

bool Variant::operator==(bool value) const {
  // Null equals neither true nor false, whereas Empty equals false.
  if (IsNull()) return false;
  return AsBoolean() == value;
}

bool Variant::operator==(const Variant& other) const {
  if (IsNull() || other.IsNull()) return IsNull() && other.IsNull();
  if (fType == other.fType) return fValue == other.fValue;
  // Empty equals only a value whose text is empty: it matches "" but not 0, whose text is "0".
  if (IsEmpty() || other.IsEmpty()) return AsString() == other.AsString() && (IsEmpty() ? other.AsString().empty() : AsString().empty());
  // The left side chooses the conversion, so order matters: True == "1" compares booleans and
  // holds, while "1" == True compares "1" with "True" and does not.
  switch (fType) {
    case TVarType::varBoolean: return AsBoolean() == other.AsBoolean();
    case TVarType::varString: return AsString() == other.AsString();
    case TVarType::varInteger:
    // Booleans are compared as such because True is -1 as a number, and 1 == True would otherwise
    // fail.
    case TVarType::varInt64: return other.fType == TVarType::varBoolean ? AsBoolean() == other.AsBoolean()
                                                                        : AsDouble() == other.AsDouble();
    default: return AsDouble() == other.AsDouble();
  }
}
