/*
 * Checks how the address and file name of a feedback page are built from seller and auction ID,
 * and which input yields neither.
 */
#include "engine/ratings/RatingRules.h"
#include "engine/transfer/Endpoints.h"

#include <gtest/gtest.h>

namespace bw {

TEST(RatingRules, FeedbackAddressAndFile) {
  EXPECT_EQ(RatingPageUrl("seller_1", "c123"),
            HostUrl(THostRole::Edit, 3) + "/jp/config/leavefeedback?t=seller_1&&aID=c123&&nr=1");
  EXPECT_EQ(RatingPageUrl("bob", "1234"),
            HostUrl(THostRole::Edit, 1) + "/jp/config/leavefeedback?t=bob&&aID=1234&&nr=1");
  // Longest address that fits, and one byte more.
  const std::size_t room = RatingUrlMax - RatingPageUrl("", "1234")->size();
  // room is what the address with an empty seller leaves up to RatingUrlMax, so that many letters
  // reach the limit exactly.
  EXPECT_TRUE(RatingPageUrl(std::string(room, 'u'), "1234"));
  EXPECT_FALSE(RatingPageUrl(std::string(room + 1, 'u'), "1234"));

  EXPECT_EQ(RatingFileName("b10452311"), "vb10452311.html");
  for (const char* id : {"", "../x", "a b", "a/b", "x.html", "\x82\xa0"})
    EXPECT_FALSE(RatingFileName(id)) << id;
}

}  // namespace bw
