// EXPECT_RAISES(statement, Class, message): the statement raises Class (or a class derived
// from it) with that message, given as the text itself or as a matcher (HasSubstr,
// StartsWith ...). A failure shows what was raised instead.
#pragma once

#include <gmock/gmock.h>

#define EXPECT_RAISES(statement, Class, message) \
  EXPECT_THAT([&] { statement; }, ::testing::ThrowsMessage<Class>(message))
