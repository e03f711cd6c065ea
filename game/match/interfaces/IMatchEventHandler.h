#pragma once
#include <string>

namespace Interfaces {

// The receive path of a match: hands every match-state message of the realtime socket to the main
// thread and to the processor of its opcode. Started after a join, stopped after a leave.
class IMatchEventHandler {
public:
    virtual ~IMatchEventHandler() = default;

    // Listens for the match about to be joined, before the join is sent: a server may deliver what the
    // match sends a joiner (its snapshot, the others' arrivals) before the join's reply. Messages of
    // matchId are kept until Initialize hands them on; messages of any other match are dropped.
    virtual void PrepareForJoin(std::string matchId) = 0;
    // The join has completed: kept messages are processed, in arrival order, then every later one.
    // Without PrepareForJoin it listens from now on to every match.
    virtual void Initialize() = 0;
    virtual void Dispose() = 0;
};

}  // namespace Interfaces
