#pragma once
#include <string>

namespace Devserver::Nakama {

// The sending side of one realtime socket session, as a match sees it. Called on the I/O thread only;
// Send queues the text and returns at once; after the session has ended it does nothing.
class IRealtimePeer {
public:
    virtual ~IRealtimePeer() = default;
    virtual void Send(std::string envelopeText) = 0;
    // A message that a lossy path may drop (unreliable match data); otherwise as Send.
    virtual void SendUnreliable(std::string envelopeText) { Send(std::move(envelopeText)); }
};

}  // namespace Devserver::Nakama
