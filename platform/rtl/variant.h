// Variant: the platform's tagged value, used by published properties and fields.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

enum class TVarType { varEmpty, varNull, varBoolean, varInteger, varInt64, varDouble, varCurrency, varDate, varString };

class Variant {
public:
  Variant() = default;
  Variant(bool value) : fType(TVarType::varBoolean), fValue(value) {}
  Variant(int value) : fType(TVarType::varInteger), fValue(static_cast<int32_t>(value)) {}
  Variant(int64_t value) : fType(TVarType::varInt64), fValue(value) {}
  Variant(double value) : fType(TVarType::varDouble), fValue(value) {}
  Variant(const char* value) : fType(TVarType::varString), fValue(std::string(value)) {}
  Variant(std::string value) : fType(TVarType::varString), fValue(std::move(value)) {}

  static Variant Null();
  // Currency is a fixed-point number with four decimals; stored as its scaled integer.
  static Variant FromCurrency(double value);
  // Dates are days since 1899-12-30 with the time as the fraction, as the platform keeps them.
  static Variant FromDate(double value);

  TVarType VarType() const { return fType; }
  bool IsEmpty() const { return fType == TVarType::varEmpty; }
  bool IsNull() const { return fType == TVarType::varNull; }
  bool IsEmptyOrNull() const { return IsEmpty() || IsNull(); }

  // Conversions as the platform does them; a value that cannot convert raises
  // EVariantError (EConvertError for text that is not a number).
  std::string AsString() const;  // True/False, decimal digits; empty and null give ""
  int32_t AsInteger() const;
  int64_t AsInt64() const;
  double AsDouble() const;
  bool AsBoolean() const;

  // Same type and value, or equal after converting the right side to the left one's type.
  bool operator==(const Variant& other) const;
  bool operator==(bool value) const;

private:
  TVarType fType = TVarType::varEmpty;
  std::variant<std::monostate, bool, int32_t, int64_t, double, std::string> fValue;
};
