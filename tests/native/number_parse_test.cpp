#include <gtest/gtest.h>
#include "feed/number_parse.h"
TEST(Smoke, Parse) { EXPECT_EQ(feed::ParseLeadingNumber(" 28 10000\r\n"), 2810000); }
