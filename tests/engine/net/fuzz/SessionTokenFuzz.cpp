// libFuzzer entry point for the game server's session token (a JWT whose payload is read, not
// checked): the input is the session token, and its second half the refresh token. Restoring
// refuses only with std::invalid_argument.
#include "engine/net/NakamaSession.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string token(reinterpret_cast<const char*>(data), size);
    try {
        const auto session = Engine::Net::NakamaSession::Restore(token, token.substr(size / 2), false);
        (void)session.IsExpiredAt(0);
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
