/*
 * Checks how CreateMessageWriter turns a prefixed base path into a writer, and how a local time
 * becomes message header text. The first letter, in either case, picks the writer. A Hudson path
 * loses that letter and the three characters after it, a JAM path just the letter. An unknown
 * letter or an empty path gives null.
 */
#include "msgbase/MessageWriter.h"

#include <gtest/gtest.h>

#include "msgbase/BaseFixture.h"
#include "msgbase/HudsonWriter.h"
#include "msgbase/JamWriter.h"

namespace vel::msgbase::testing {
namespace {

class MessageWriterFactoryTest : public BaseFixture {};

TEST_F(MessageWriterFactoryTest, FirstLetterChoosesTheWriter) {
  // Longer than a JAM base path may be: of these 200 characters the writer keeps the first 124.
  const std::string long_path(200, 'p');
  struct Case {
    std::string base_path;
    const char* kind;  // "Hudson", "JAM" or "none"
    std::string given_path;
  };
  const std::vector<Case> cases = {
      {"H005C:\\RA\\MSG\\", "Hudson", "C:\\RA\\MSG\\"},
      {"h012/srv/msg/", "Hudson", "/srv/msg/"},
      {"JC:\\JAM\\SYSOP", "JAM", "C:\\JAM\\SYSOP"},
      {"j" + long_path, "JAM", long_path.substr(0, 124)},
      {"X005C:\\", "none", ""},
      {"", "none", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base_path);
    const auto writer = CreateMessageWriter(c.base_path, files_, clock_);
    if (std::string(c.kind) == "none") {
      EXPECT_EQ(writer, nullptr);
    } else if (std::string(c.kind) == "Hudson") {
      const auto* hudson = dynamic_cast<const HudsonWriter*>(writer.get());
      ASSERT_NE(hudson, nullptr);
      EXPECT_EQ(hudson->directory(), c.given_path);
    } else {
      const auto* jam = dynamic_cast<const JamWriter*>(writer.get());
      ASSERT_NE(jam, nullptr);
      EXPECT_EQ(jam->base_path(), c.given_path);
    }
  }
}

TEST(MessageDateText, TwoDigitsEach) {
  // The fourth value is the weekday, so the hour is 9.
  const platform::LocalTime time{2005, 3, 7, 1, 9, 4, 59, 0};
  EXPECT_EQ(MessageDateText(time), "03-07-05");
  EXPECT_EQ(MessageTimeText(time), "09:04:59");
}

}  // namespace
}  // namespace vel::msgbase::testing
