// When a connection is behind, on a clock the test sets: a reader is
// served as the host's worker serves it (its buffer filled up to a bound
// each pass, its senders held while more waits for it), offered its
// buffer, and takes what its row says. The pass at which it is first
// behind, or none.

#include "net/connection_lag.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <vector>

namespace {

using std::chrono::milliseconds;

constexpr int64_t kBound = 500;       // copies the buffer holds
constexpr size_t kCopyBytes = 1017;   // wire bytes of each
constexpr int64_t kAll = -1;          // takes every copy it is offered
constexpr int kPasses = 400;

struct ReaderRow {
  const char* name;
  // Copies it takes at each offer, over and over (kAll: all there are).
  std::vector<int64_t> takes;
  // From this pass on it takes as the takes say; before, all (a fast
  // reader that its senders have held for a while).
  int from = 0;
  // Passes the takes run for; after them it takes all again (0: to the end).
  int forPasses = 0;
  int msPerPass = 10;
  int stallLimitMs = 500;
  std::optional<int> behindAt;  // the first pass behind, or never
};

void PrintTo(const ReaderRow& row, std::ostream* out) { *out << row.name; }

// The first pass at which the reader is behind, flooded by senders that
// always have more for it than its buffer holds.
std::optional<int> FirstPassBehind(const ReaderRow& row) {
  ConnectionLag lag;
  const PassClock::time_point start{};
  int64_t waiting = 0;
  for (int pass = 0; pass < kPasses; ++pass) {
    const WaitingSince now{start + milliseconds(static_cast<int64_t>(pass) * row.msPerPass),
                           static_cast<uint64_t>(pass)};
    for (; waiting < kBound; ++waiting) lag.Appended();
    lag.HeldSender(now);  // more waits for room
    const bool scripted = pass >= row.from && (row.forPasses == 0 || pass < row.from + row.forPasses);
    const int64_t take = scripted ? row.takes[static_cast<size_t>(pass - row.from) % row.takes.size()] : kAll;
    const int64_t taken = take == kAll ? waiting : std::min(take, waiting);
    waiting -= taken;
    lag.Offered(now, static_cast<int32_t>(taken), static_cast<size_t>(waiting) * kCopyBytes);
    if (lag.Behind(now, milliseconds(row.stallLimitMs))) return pass;
  }
  return std::nullopt;
}

const ReaderRow kRows[] = {
    // Its socket takes all it is offered: the senders are held by the
    // host's bound alone.
    {"TakesAllItIsOffered", {kAll}, 0, 0, 10, 1, std::nullopt},
    // A small system buffer: part of each offer, more than the one before
    // left, so no copy waits for a third offer.
    {"TakesMoreThanEachOfferLeaves", {300}, 0, 0, 10, 1, std::nullopt},
    // The same, taking less for a pass now and then: it refuses at that
    // offer and the next, then takes what earlier offers left again.
    {"TakesMoreThanEachOfferLeavesButForAPassNowAndThen", {300, 300, 300, 300, 300, 300, 300, 100}, 0, 0, 10, 1,
     std::nullopt},
    // Reads less than it is offered: a run of refusals from its second
    // offer, let go half a second later.
    {"TakesATenthOfEachOffer", {50}, 0, 0, 10, 500, 51},
    // A reader of 2 MB a second on a busy machine's passes of 100 ms: in
    // every third it drains what the offers before left, which ends no run
    // while it refuses again at the next; behind half a second after its
    // first refusal.
    {"TakesAllEarlierOffersLeftEveryThirdLongPass", {50, 50, 450}, 0, 0, 100, 500, 7},
    // Takes a tenth of two offers, then more than the offer before left at
    // the next two, and then a tenth again, which takes the rest: three
    // offers in a row take what earlier offers left, and end the run of
    // refusals that the second began. It keeps up, and stays.
    {"TakesATenthOfTwoOffersThenAllEarlierOffersLeftAtThree", {50, 50, 450, 450}, 0, 0, 10, 500,
     std::nullopt},
    // A fast reader held for a second that then refuses four offers in a
    // row: its run of refusals is timed from its first, not from the hold.
    {"HeldForASecondThenRefusesFourOffers", {0}, 100, 4, 10, 500, std::nullopt},
    // The same, refusing until the stall limit has passed since its run
    // began.
    {"HeldForASecondThenRefusesOnAndOn", {0}, 100, 0, 10, 500, 150},
    // One long pass of a busy machine lets nobody go: three offers at the
    // least, however long the first took.
    {"TakesNothingOnPassesOfASecond", {0}, 1, 0, 1000, 500, 3},
};

class ReaderBehind : public ::testing::TestWithParam<ReaderRow> {};

TEST_P(ReaderBehind, FirstBehindAtThePassItsRowSays) {
  const ReaderRow& row = GetParam();
  const std::optional<int> behind = FirstPassBehind(row);
  if (row.behindAt) {
    EXPECT_EQ(behind, row.behindAt);
  } else {
    EXPECT_EQ(behind, std::nullopt) << "behind at pass " << *behind;
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, ReaderBehind, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<ReaderRow>& info) { return std::string(info.param.name); });

}  // namespace
