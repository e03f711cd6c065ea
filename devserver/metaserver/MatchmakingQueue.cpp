/*
 * Keeps one ticket per account in a map and moves it from queued to ready by counting status
 * polls, not by elapsed time. Enqueue() starts the count, Poll() advances it and names the raid
 * session, and Take() or Cancel() ends the ticket. References and pointers handed out point into
 * the map, so the caller's lock must cover their use.
 */
#include "devserver/metaserver/MatchmakingQueue.h"

#include "devserver/metaserver/Secrets.h"
#include "devserver/metaserver/UtcTime.h"

#include <chrono>

namespace Devserver::Meta {

namespace {

// How long a formed match waits for its accept, as reported in "expires_at".
constexpr std::chrono::seconds READY_TICKET_LIFETIME{60};

}  // namespace

MatchmakingQueue::MatchmakingQueue(int pollsBeforeReady)
    : readyAfterPolls(pollsBeforeReady < 0 ? 0 : pollsBeforeReady) {}

const Ticket& MatchmakingQueue::Enqueue(std::int32_t accountId, const std::string& locationSlug,
                                        std::optional<std::int32_t> loadoutId) {
    Ticket ticket;
    ticket.ticketId = "tkt_" + Secrets::RandomHex(8);
    ticket.accountId = accountId;
    ticket.locationSlug = locationSlug;
    ticket.loadoutId = loadoutId;
    ticket.queuedAt = UtcTime::Format(std::chrono::system_clock::now());
    return tickets[accountId] = std::move(ticket);
}

const Ticket* MatchmakingQueue::Poll(std::int32_t accountId) {
    const auto it = tickets.find(accountId);
    if (it == tickets.end()) {
        return nullptr;
    }
    Ticket& ticket = it->second;
    if (!ticket.ready) {
        // With readyAfterPolls 1, the first poll finds polls 0, raises it to 1 and stays queued;
        // the second turns ready. Later polls skip this block, so the session id and token stay
        // the same.
        if (ticket.polls >= readyAfterPolls) {
            ticket.ready = true;
            ticket.sessionId = "ses_" + Secrets::RandomHex(8);
            ticket.sessionToken = Secrets::RandomHex(24);
            ticket.expiresAt = UtcTime::Format(std::chrono::system_clock::now() + READY_TICKET_LIFETIME);
        } else {
            ++ticket.polls;
        }
    }
    return &ticket;
}

const Ticket* MatchmakingQueue::Find(std::int32_t accountId) const {
    const auto it = tickets.find(accountId);
    return it == tickets.end() ? nullptr : &it->second;
}

std::optional<Ticket> MatchmakingQueue::Take(std::int32_t accountId) {
    const auto it = tickets.find(accountId);
    if (it == tickets.end()) {
        return std::nullopt;
    }
    // Moved out first, because erase destroys the map's entry.
    Ticket ticket = std::move(it->second);
    tickets.erase(it);
    return ticket;
}

bool MatchmakingQueue::Cancel(std::int32_t accountId) {
    return tickets.erase(accountId) > 0;
}

}  // namespace Devserver::Meta
