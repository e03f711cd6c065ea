/*
 * Stateless helpers that answer questions about the session, the configuration, positions and
 * exceptions for the processors. Missing services, sessions or configurations are turned into
 * default answers, so callers can pass null pointers straight through.
 */
#include "game/match/MatchEvents/ProcessorSupport.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace Network::MatchEvents::ProcessorSupport {

namespace {

constexpr std::string_view UNKNOWN_PLAYER_ID = "unknown";

}  // namespace

std::string LocalPlayerId(const Interfaces::INakamaService* nakamaService) {
    const auto session = nakamaService ? nakamaService->Session() : nullptr;
    if (session && !session->UserId().empty()) {
        return session->UserId();
    }
    return std::string(UNKNOWN_PLAYER_ID);
}

bool IsLocalPlayerId(const Interfaces::INakamaService* nakamaService, std::string_view playerId) {
    if (playerId.empty()) {
        return false;
    }
    const auto session = nakamaService ? nakamaService->Session() : nullptr;
    const bool signedIn = session && !session->UserId().empty();
    // Without a session the local id counts as "unknown", so a message carrying exactly that id
    // matches; once signed in as "u1", only "u1" does.
    return playerId == (signedIn ? std::string_view(session->UserId()) : UNKNOWN_PLAYER_ID);
}

bool UseBinaryProtocol(const Services::IConfigService* configService) {
    const auto appConfig = configService ? configService->AppConfig() : nullptr;
    return appConfig && appConfig->UseBinaryProtocol();
}

bool NetworkDebugLogs(const Services::IConfigService* configService) {
    const auto appConfig = configService ? configService->AppConfig() : nullptr;
    return appConfig && appConfig->EnableNetworkDebugLogs();
}

// NaN and both infinities fail, in either coordinate.
bool IsFinitePosition(Engine::Vector2 position) {
    return std::isfinite(position.x) && std::isfinite(position.y);
}

std::string ExceptionTypeName(const std::exception& error) {
    const char* mangled = typeid(error).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter. If it
    // fails, the mangled name is returned, for example "St13runtime_error" in place of
    // "std::runtime_error".
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

}  // namespace Network::MatchEvents::ProcessorSupport
