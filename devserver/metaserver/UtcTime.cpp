/*
 * Formats a time point as UTC text through the C calendar functions.
 */
#include "devserver/metaserver/UtcTime.h"

#include <ctime>

namespace Devserver::Meta::UtcTime {

std::string Format(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    // strftime returns the length without the terminating zero, which is what the string
    // constructor needs.
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return std::string(text, length);
}

}  // namespace Devserver::Meta::UtcTime
