#pragma once
#include <string>

namespace Devserver::Nakama {

// The sending side of one realtime socket session, as a match sees it. Called on the I/O thread only;
// Send queues the text and returns at once; after the session has ended it does nothing.
class IRealtimePeer {
public:
    virtual ~IRealtimePeer() = default;
    virtual void Send(std::string envelopeText) = 0;
};

}  // namespace Devserver::Nakama
