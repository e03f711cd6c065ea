#pragma once
#include "engine/core/Math.h"
#include "game/backend/Interfaces/INakamaService.h"
#include "game/core/Services/IConfigService.h"

#include <exception>
#include <string>
#include <string_view>

// Helpers of the match event processors; not part of the library's interface.
namespace Network::MatchEvents::ProcessorSupport {

// The game-server session's user id; "unknown" without a service, session or id.
std::string LocalPlayerId(const Interfaces::INakamaService* nakamaService);
// playerId is non-empty and the one LocalPlayerId gives; copies no id.
bool IsLocalPlayerId(const Interfaces::INakamaService* nakamaService, std::string_view playerId);
// "useBinaryProtocol" of the application configuration; false without one.
bool UseBinaryProtocol(const Services::IConfigService* configService);
// "enableNetworkDebugLogs" of the application configuration; false without one.
bool NetworkDebugLogs(const Services::IConfigService* configService);
// Both coordinates are finite numbers.
bool IsFinitePosition(Engine::Vector2 position);
// The dynamic type of the exception, for error lines.
std::string ExceptionTypeName(const std::exception& error);

}  // namespace Network::MatchEvents::ProcessorSupport
