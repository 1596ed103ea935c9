/*
 * Pins NameChecksum to known results, so that a changed algorithm fails here.
 */
#include "common/NameChecksum.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

TEST(NameChecksum, KnownValues) {
  EXPECT_EQ(NameChecksum("abc"), 0xCADBBE3Du);
  EXPECT_EQ(NameChecksum(""), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace vel
