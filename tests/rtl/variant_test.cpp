/*
 * Fixes the type and text a Variant reports, how it converts to numbers, and when two of them are
 * equal. The table runs one value of each kind through the type and text checks, and the other
 * tests spell out conversions and comparisons. Empty and Null have the same empty text but must
 * stay apart: Empty converts to 0 and equals false, while Null raises on integer conversion and
 * equals neither boolean.
 */
#include "rtl/variant.h"

#include <gtest/gtest.h>

#include <cmath>

#include "rtl/exceptions.h"
#include "tests/support/expect_raises.h"

namespace {

struct TextCase {
  const char* name;
  Variant value;
  TVarType type;
  const char* text;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class VariantText : public testing::TestWithParam<TextCase> {};

TEST_P(VariantText, TypeAndText) {
  const TextCase& c = GetParam();
  EXPECT_EQ(c.value.VarType(), c.type);
  EXPECT_EQ(c.value.AsString(), c.text);
}

// The type is checked beside the text because Empty and Null read the same. 2 to the power 40
// needs varInt64, a whole double shows no decimals, and currency keeps four, so 12.34567 rounds to
// 12.3457.
INSTANTIATE_TEST_SUITE_P(
    Variants, VariantText,
    testing::Values(TextCase{"Empty", Variant(), TVarType::varEmpty, ""},
                    TextCase{"Null", Variant::Null(), TVarType::varNull, ""},
                    TextCase{"True", Variant(true), TVarType::varBoolean, "True"},
                    TextCase{"False", Variant(false), TVarType::varBoolean, "False"},
                    TextCase{"Integer", Variant(-42), TVarType::varInteger, "-42"},
                    TextCase{"Int64", Variant(int64_t{1} << 40), TVarType::varInt64, "1099511627776"},
                    TextCase{"WholeDouble", Variant(3.0), TVarType::varDouble, "3"},
                    TextCase{"Double", Variant(2.5), TVarType::varDouble, "2.5"},
                    TextCase{"Currency", Variant::FromCurrency(12.34567), TVarType::varCurrency, "12.3457"},
                    TextCase{"Date", Variant::FromDate(37000), TVarType::varDate, "37000"},
                    TextCase{"Text", Variant("abc"), TVarType::varString, "abc"}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(Variants, EqualityWithABoolean) {
  EXPECT_TRUE(Variant(true) == true);
  EXPECT_FALSE(Variant(false) == true);
  EXPECT_TRUE(Variant("True") == true);
  EXPECT_TRUE(Variant("false") == false);
  EXPECT_TRUE(Variant(1) == true);
  EXPECT_TRUE(Variant(0) == false);
  // Null equals neither boolean, so a failed test for true does not mean that a test for false
  // would succeed.
  EXPECT_FALSE(Variant::Null() == true);
  EXPECT_FALSE(Variant::Null() == false);
  EXPECT_TRUE(Variant() == false);
  // Text that cannot be read as a boolean raises and does not just compare unequal.
  EXPECT_THROW((void)(Variant("yes") == true), EVariantError);
}

TEST(Variants, ConversionsAndTheirErrors) {
  EXPECT_EQ(Variant("12").AsInteger(), 12);
  EXPECT_EQ(Variant(2.5).AsDouble(), 2.5);
  // True converts to -1, although a Variant holding 1 equals true as well.
  EXPECT_EQ(Variant(true).AsInteger(), -1);
  EXPECT_EQ(Variant().AsInteger(), 0);
  EXPECT_DOUBLE_EQ(Variant("1.5").AsDouble(), 1.5);
  EXPECT_RAISES(Variant("abc").AsInteger(), EConvertError, "'abc' is not a valid integer value");
  EXPECT_THROW(Variant::Null().AsInteger(), EVariantError);
  // The value fits 64 bits but not 32, and is refused, not cut down.
  EXPECT_THROW(Variant(int64_t{1} << 40).AsInteger(), EVariantError);
  EXPECT_THROW(Variant("x").AsDouble(), EConvertError);
  // A number beyond the integers' range converts to none of them.
  for (double big : {1e19, -1e19, 1e300, std::nan(""), HUGE_VAL}) {
    // The 64-bit range ends near 9.22e18, so 1e19 lies just outside. NaN needs care: it is neither
    // below the minimum nor above the maximum, so a check made of those two comparisons alone
    // would let it through.
    EXPECT_THROW(Variant(big).AsInt64(), EVariantError) << big;
    EXPECT_THROW(Variant(big).AsInteger(), EVariantError) << big;
  }
  // Close to the lower limit but still inside it, and exact as a double, so the range check must
  // let it pass.
  EXPECT_EQ(Variant(-9.2e18).AsInt64(), int64_t{-9200000000000000000});
}

TEST(Variants, Equality) {
  EXPECT_TRUE(Variant(3) == Variant(3));
  EXPECT_FALSE(Variant(3) == Variant(4));
  EXPECT_TRUE(Variant(3) == Variant(3.0));
  EXPECT_TRUE(Variant("3") == Variant(3));
  EXPECT_TRUE(Variant::Null() == Variant::Null());
  EXPECT_FALSE(Variant::Null() == Variant());
  EXPECT_FALSE(Variant::Null() == Variant(0));
  EXPECT_TRUE(Variant() == Variant());
}

}  // namespace
