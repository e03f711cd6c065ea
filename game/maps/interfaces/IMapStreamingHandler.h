#pragma once

namespace Interfaces {

// Streams every placed map around the local player (see MapStreamingHandler). Disposable: Dispose
// unsubscribes and destroys the current streamer.
class IMapStreamingHandler {
public:
    virtual ~IMapStreamingHandler() = default;

    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool value) = 0;
    virtual void Dispose() = 0;
};

}  // namespace Interfaces
