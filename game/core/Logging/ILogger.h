#pragma once
#include "game/core/Logging/LogLevel.h"

#include <optional>
#include <string_view>

namespace Logging {

// A leveled, categorised log. A missing category means the logger's default one. Main thread.
class ILogger {
public:
    virtual ~ILogger() = default;

    virtual LogLevel CurrentLevel() const = 0;
    virtual void SetCurrentLevel(LogLevel level) = 0;
    virtual void Debug(std::string_view message, std::optional<std::string_view> category) = 0;
    virtual void Info(std::string_view message, std::optional<std::string_view> category) = 0;
    virtual void Warning(std::string_view message, std::optional<std::string_view> category) = 0;
    virtual void Error(std::string_view message, std::optional<std::string_view> category) = 0;
};

}  // namespace Logging
