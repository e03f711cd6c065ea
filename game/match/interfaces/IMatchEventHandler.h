#pragma once

namespace Interfaces {

// The receive path of a match: hands every match-state message of the realtime socket to the main
// thread and to the processor of its opcode. Started after a join, stopped after a leave.
class IMatchEventHandler {
public:
    virtual ~IMatchEventHandler() = default;

    virtual void Initialize() = 0;
    virtual void Dispose() = 0;
};

}  // namespace Interfaces
