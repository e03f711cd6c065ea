/*
 * Numbers severities in ascending order, so loggers can filter with <=.
 */
#pragma once
#include <cstdint>

namespace Logging {

enum class LogLevel : std::int32_t {
    Debug = 0,
    Info = 1,
    Warning = 2,
    Error = 3,
};

}  // namespace Logging
