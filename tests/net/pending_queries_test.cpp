#include "net/pending_queries.h"

#include <gtest/gtest.h>

#include "net/net_packet.h"

namespace {

TEST(PendingQueries, AnAnswerSettlesTheRequestsBeforeItsOwnAndStrayAnswersChangeNothing) {
  PendingQueries queries;
  queries.Sending(MsgPlayerName, true);
  EXPECT_TRUE(queries.GiveUp());  // a name query may never be answered
  queries.Sending(MsgHello, false);
  queries.Sending(MsgCountPlayers, true);
  EXPECT_FALSE(queries.Answered(105));  // nobody asked: nothing settled
  EXPECT_FALSE(queries.Answered(MsgPlayerIdAt));
  EXPECT_EQ(queries.Size(), 3u);
  // The hello's answer: the name query before it will not be answered now.
  EXPECT_FALSE(queries.Answered(MsgHello));
  EXPECT_EQ(queries.Size(), 1u);
  EXPECT_FALSE(queries.Answered(MsgPlayerName));  // too late for anyone
  EXPECT_TRUE(queries.Answered(MsgCountPlayers));
  EXPECT_EQ(queries.Size(), 0u);

  // A count given up is answered late; the next count takes the next answer.
  queries.Sending(MsgCountPlayers, true);
  EXPECT_FALSE(queries.GiveUp());  // always answered: nothing to settle
  queries.Sending(MsgCountPlayers, true);
  EXPECT_FALSE(queries.Answered(MsgCountPlayers));
  EXPECT_TRUE(queries.Answered(MsgCountPlayers));

  // A server that answers nothing leaves a bounded list.
  for (size_t i = 0; i < 3 * kMaxPendingQueries; ++i) {
    queries.Sending(MsgCountPlayers, true);
    queries.GiveUp();
  }
  EXPECT_EQ(queries.Size(), kMaxPendingQueries);
}

}  // namespace
