#pragma once
// PendingQueries: the requests this program sent its server that have not
// been answered, oldest first. The server answers the requests of one
// connection in the order they came, and answers all but a name query
// for a player it does not know; so an answer belongs to the oldest
// pending request of its type, and the requests before that one will not
// be answered any more. An answer to a request that was given up is
// dropped, so it never answers a later request of the same type.

#include <cstddef>
#include <cstdint>
#include <deque>

// Requests kept at most; beyond them the oldest is forgotten (a server
// that answers nothing leaves nothing but given-up requests).
inline constexpr size_t kMaxPendingQueries = 64;

class PendingQueries {
 public:
  // A request of that type is being sent; waited marks the one whose
  // answer a command waits for.
  void Sending(uint8_t type, bool waited);
  // The last request did not go out.
  void NotSent();
  // The waited request is given up. True when its answer may never come
  // even from a server that works, so that a later answer of that type
  // cannot be told from its own: the caller then sends a request that is
  // always answered behind it, which settles it.
  bool GiveUp();
  // An answer of that type came: true when it answers the waited request.
  bool Answered(uint8_t type);

  size_t Size() const { return queries_.size(); }
  void Clear() { queries_.clear(); }

 private:
  struct Query {
    uint8_t type;
    bool waited;
  };
  std::deque<Query> queries_;
};

// Whether the server may leave a request of that type unanswered.
bool MayGoUnanswered(uint8_t type);
