#pragma once
#include <stdexcept>
#include <string>

namespace Engine::Net {

// The game server answered a socket request with an error envelope: its realtime error code (such as
// 4, match not found) and message (what() gives the message).
class NakamaSocketError final : public std::runtime_error {
public:
    NakamaSocketError(int errorCode, const std::string& message)
        : std::runtime_error(message), code(errorCode) {}

    int Code() const { return code; }

private:
    int code;
};

}  // namespace Engine::Net
