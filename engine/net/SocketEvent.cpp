/*
 * Turns a captured exception into one console line; it must be rethrown to reach its text, and
 * anything but a std::exception stays "unknown error".
 */
#include "engine/net/SocketEvent.h"

#include "engine/core/Console.h"

#include <stdexcept>
#include <string>

namespace Engine::Net::Detail {

void ReportHandlerFailure(const char* eventName, const std::exception_ptr& error) {
    std::string message = "unknown error";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        message = failure.what();
    } catch (...) {
    }
    Console::Error(std::string("Socket event handler of ") + eventName + " failed: " + message);
}

}  // namespace Engine::Net::Detail
