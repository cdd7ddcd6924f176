/*
 * Checks when a notice takes the page's place, what becomes of keys typed behind it, and the exact
 * bytes it prints. Each test sets the screen size, and the page's rows where they matter, before
 * asking, because the answers follow the sizes last set. Keys go in one at a time through TakeKey
 * and come out together through TakeKeys.
 */
#include "host/terminal/screen_fit.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

TEST(ScreenFitTest, KeysWaitBehindTheNoticeAndComeOutWhenThePageFits) {
  ScreenFit fit("Make it larger");
  fit.SetScreenSize(70, 20);
  EXPECT_TRUE(fit.TooSmall());
  // False means the key did not answer the notice; it is held, and TakeKeys gives nothing while
  // the screen is too small.
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(fit.TakeKey(CharKey('a')));
  EXPECT_TRUE(fit.TakeKeys().empty());
  fit.SetScreenSize(80, 25);
  // Of the 20 keys typed 15 come out and five are lost; taking them empties the queue, so the next
  // call finds none.
  EXPECT_EQ(fit.TakeKeys().size(), 15u) << "as many as the BIOS ring holds";
  EXPECT_TRUE(fit.TakeKeys().empty());
}

TEST(ScreenFitTest, ATallPageIsShownCutOnceAKeySaysSo) {
  ScreenFit fit("Make it larger");
  fit.SetScreenSize(80, 30);
  fit.SetPageRows(50);
  EXPECT_TRUE(fit.TooSmall());
  EXPECT_TRUE(fit.MayShowCut());
  EXPECT_TRUE(fit.TakeKey(CharKey(' '))) << "the answer, not the magazine's key";
  EXPECT_FALSE(fit.TooSmall());
  // The answer lowers the need from 50 rows to 25, which the 30-row screen has.
  EXPECT_EQ(fit.NeededRows(), 25);
  EXPECT_TRUE(fit.TakeKeys().empty());
  // The next tall page asks again.
  fit.SetPageRows(25);
  // Going from 25 rows back to 50 makes it a new page, so the earlier answer no longer counts.
  fit.SetPageRows(50);
  EXPECT_TRUE(fit.TooSmall());
  // Under 25 rows there is nothing to offer.
  fit.SetScreenSize(80, 24);
  EXPECT_FALSE(fit.MayShowCut());
  EXPECT_FALSE(fit.TakeKey(CharKey(' ')));
}

TEST(ScreenFitTest, TheNoticeIsCentredOnTheScreenItHas) {
  ScreenFit fit("Make it larger");
  fit.SetScreenSize(60, 10);
  // The first line has 52 characters, so (60 - 52) / 2 = 4 columns stay free and it starts in
  // column 5; the 14 of the second start in column 24. Two lines on 10 rows take rows 5 and 6.
  EXPECT_EQ(fit.Notice(false),
            "\x1b[0m\x1b[2J\x1b[?25l"
            "\x1b[5;5HVortzine needs an 80x25 terminal - this one is 60x10"
            "\x1b[6;24HMake it larger");
  const std::string synchronized = fit.Notice(true);
  EXPECT_TRUE(synchronized.starts_with("\x1b[?2026h")) << synchronized;
  EXPECT_TRUE(synchronized.ends_with("\x1b[?2026l")) << synchronized;
  fit.SetScreenSize(80, 25);
  fit.SetPageRows(50);
  EXPECT_NE(fit.Notice(false).find("Any key shows this 50-line page cut to 25 rows"),
            std::string::npos);
}

}  // namespace
}  // namespace vz
