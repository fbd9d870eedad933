/*
 * Tracks unanswered requests in send order and matches answers to them by type, dropping the
 * requests the server skipped over.
 */
#include "net/pending_queries.h"

#include <algorithm>

#include "net/net_packet.h"

bool MayGoUnanswered(uint8_t type) { return type == MsgPlayerName; }

void PendingQueries::Sending(uint8_t type, bool waited) {
  // The oldest request is dropped so that no more than kMaxPendingQueries are kept.
  if (queries_.size() >= kMaxPendingQueries) queries_.pop_front();
  queries_.push_back({type, waited});
}

void PendingQueries::NotSent() {
  if (!queries_.empty()) queries_.pop_back();
}

bool PendingQueries::GiveUp() {
  // Only the oldest request still marked waited is cleared; later requests keep their marks.
  for (Query& query : queries_) {
    if (!query.waited) continue;
    query.waited = false;
    return MayGoUnanswered(query.type);
  }
  return false;
}

bool PendingQueries::Answered(uint8_t type) {
  const auto match = std::find_if(queries_.begin(), queries_.end(),
                                  [type](const Query& query) { return query.type == type; });
  if (match == queries_.end()) return false;  // answers nothing we asked
  const bool waited = match->waited;
  // Requests older than the match are erased along with it, because the server answers in order
  // and will not answer them any more.
  queries_.erase(queries_.begin(), match + 1);
  return waited;
}
