#pragma once
#include <cstdint>
#include <string_view>

namespace Interfaces {

// The client's multiplayer connection state, kept by the networking manager. Leaving is declared
// for the wire vocabulary and never entered.
enum class NetworkConnectionState : std::int32_t {
    Disconnected = 0,
    Connecting = 1,
    Connected = 2,
    InMatch = 3,
    Error = 4,
    Leaving = 5,
};

// The state's name as it appears in log lines ("InMatch"); "?" for a value outside the list.
constexpr std::string_view ToString(NetworkConnectionState state) {
    switch (state) {
        case NetworkConnectionState::Disconnected:
            return "Disconnected";
        case NetworkConnectionState::Connecting:
            return "Connecting";
        case NetworkConnectionState::Connected:
            return "Connected";
        case NetworkConnectionState::InMatch:
            return "InMatch";
        case NetworkConnectionState::Error:
            return "Error";
        case NetworkConnectionState::Leaving:
            return "Leaving";
    }
    return "?";
}

}  // namespace Interfaces
