/*
 * Tests how MoveAnswer judges what a window manager makes of a requested move. Asked() opens a
 * request and each Read() gives a verdict on the position just read: Arrived at the requested
 * place, Held when the window rests elsewhere, Pending until then. HeldAt() returns the resting
 * place after a Held verdict, and Forget() drops the request.
 */
#include "platform/x11/MoveAnswer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using x11::MoveAnswer;
using Verdict = MoveAnswer::Verdict;

struct AnswerCase {
  const char *what;
  // One verdict is expected per reading, so this list and the next have the same length.
  std::vector<int> readings; // the window's top, read once per answer time
  std::vector<Verdict> verdicts;
  std::optional<int> heldAt;
};

// A move to top -46, and what different window managers make of it.
TEST(MoveAnswer, TableOfWindowManagerAnswers) {
  // Two equal readings in a row away from the target mean Held: with 0, 32, 32 the first 32 is
  // still Pending and the second settles it. Without such a pair the eighth reading settles it, so
  // 1 to 8 ends as Held at 8.
  const AnswerCase cases[] = {
      {"there at once (KWin, mutter, xfwm4 with a dock)", {-46}, {Verdict::Arrived}, std::nullopt},
      {"slow, then there", {-30, -46}, {Verdict::Pending, Verdict::Arrived}, std::nullopt},
      {"slow twice at different places, then there",
       {-10, -30, -46},
       {Verdict::Pending, Verdict::Pending, Verdict::Arrived},
       std::nullopt},
      {"held at 90 % on screen (openbox)", {-45, -45}, {Verdict::Pending, Verdict::Held}, -45},
      {"kept below a top panel",
       {0, 32, 32},
       {Verdict::Pending, Verdict::Pending, Verdict::Held},
       32},
      {"still moving after eight readings: the last is the answer",
       {1, 2, 3, 4, 5, 6, 7, 8},
       {Verdict::Pending, Verdict::Pending, Verdict::Pending, Verdict::Pending, Verdict::Pending,
        Verdict::Pending, Verdict::Pending, Verdict::Held},
       8},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    MoveAnswer answer;
    answer.Asked({208, -46});
    std::vector<Verdict> verdicts;
    for (const int top : c.readings)
      verdicts.push_back(answer.Read({208, top}));
    EXPECT_EQ(verdicts, c.verdicts);
    // The rows all end in Arrived or Held, and either one closes the request.
    EXPECT_FALSE(answer.Waiting());
    if (c.heldAt)
      EXPECT_EQ(answer.HeldAt(), QPoint(208, *c.heldAt));
    else
      EXPECT_FALSE(answer.HeldAt().has_value());
  }
}

TEST(MoveAnswer, NothingIsJudgedWithoutARequest) {
  MoveAnswer answer;
  EXPECT_EQ(answer.Read({0, 0}), Verdict::Nothing);
}

TEST(MoveAnswer, AUserDragIsNoAnswer) {
  MoveAnswer answer;
  answer.Asked({208, 0});
  EXPECT_EQ(answer.Read({208, 30}), Verdict::Pending);
  // Without this, the second reading at 30 would equal the first and be taken for the window
  // manager's answer.
  answer.Forget();
  EXPECT_EQ(answer.Read({208, 30}), Verdict::Nothing);
  EXPECT_FALSE(answer.HeldAt().has_value());
}

TEST(MoveAnswer, ANewRequestVoidsEarlierReadingsAndAnswers) {
  MoveAnswer answer;
  answer.Asked({208, -46});
  answer.Read({208, -45});
  ASSERT_EQ(answer.Read({208, -45}), Verdict::Held);

  // The same target is asked for again. If the old reading of -45 were kept, the next one would
  // make a pair and be judged Held at once.
  answer.Asked({208, -46});
  EXPECT_FALSE(answer.HeldAt().has_value());
  EXPECT_EQ(answer.Read({208, -45}), Verdict::Pending) << "one reading is not yet an answer";
  EXPECT_EQ(answer.Read({208, -46}), Verdict::Arrived);
}

} // namespace
