// Form text in the code pages forms are written in.
#include "vcl/code_pages.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePages, TextOfACodePageReadsAsItsCharactersAndAnUndefinedByteAsTheReplacementCharacter) {
  EXPECT_EQ(CodePageToUtf8("\xCF\xF0\xE8", 1251), "При");
  // 0xFF is no character of Windows-932: not the control character SUB, which no form
  // file takes back, but U+FFFD.
  EXPECT_EQ(CodePageToUtf8("a\xFFz", 932), "a\xEF\xBF\xBDz");
}

}  // namespace
