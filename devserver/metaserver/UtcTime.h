#pragma once

#include <chrono>
#include <string>

namespace Devserver::Meta::UtcTime {

// "2024-04-05T12:30:00Z": the metaserver's time stamps, UTC, whole seconds.
std::string Format(std::chrono::system_clock::time_point time);

}  // namespace Devserver::Meta::UtcTime
