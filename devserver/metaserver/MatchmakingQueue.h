#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace Devserver::Meta {

// One player's place in the queue. A ticket becomes ready after the queue's number of status polls;
// the raid session it will start is named at that moment.
struct Ticket {
    std::string ticketId;
    std::int32_t accountId = 0;
    std::string locationSlug;
    std::optional<std::int32_t> loadoutId;
    std::string queuedAt;  // ISO 8601, UTC
    int polls = 0;         // status polls answered "queued" so far
    bool ready = false;
    std::string sessionId;  // set when ready
    std::string sessionToken;
    std::string expiresAt;
};

// The matchmaking queue: at most one ticket per account. Not thread-safe: the metaserver locks around it.
class MatchmakingQueue {
public:
    // `pollsBeforeReady` status polls are answered "queued" before a ticket turns "ready"; 0 makes the
    // first poll ready.
    explicit MatchmakingQueue(int pollsBeforeReady);

    // Queues the account, replacing any ticket it held (a player who left an accepted match or gave up
    // waiting queues again; the old ticket is gone).
    const Ticket& Enqueue(std::int32_t accountId, const std::string& locationSlug,
                          std::optional<std::int32_t> loadoutId);

    // One status poll: counts it and turns the ticket ready when its time has come. Null when the
    // account holds no ticket.
    const Ticket* Poll(std::int32_t accountId);

    // The account's ticket, without counting a poll.
    const Ticket* Find(std::int32_t accountId) const;

    // Removes and returns the account's ticket (accept consumes it).
    std::optional<Ticket> Take(std::int32_t accountId);

    // Removes the account's ticket; false when it held none.
    bool Cancel(std::int32_t accountId);

private:
    int readyAfterPolls;
    std::map<std::int32_t, Ticket> tickets;  // account id → ticket
};

}  // namespace Devserver::Meta
