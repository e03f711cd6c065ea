#pragma once
#include "game/match/interfaces/NetworkConnectionState.h"

namespace Events {

// The networking manager's connection state changed.
struct NetworkConnectionStateChangedEvent {
    Interfaces::NetworkConnectionState NewState = Interfaces::NetworkConnectionState::Disconnected;
    Interfaces::NetworkConnectionState PreviousState = Interfaces::NetworkConnectionState::Disconnected;
};

}  // namespace Events
