/*
 * Filters messages by level and turns each one that passes into a single rich-text line for the
 * engine console. Debug and Info share the plain log channel, while Warning and Error have their
 * own. The threshold is compared anew on each call, so a level change takes effect with the next
 * message.
 */
#include "game/core/Logging/GameLogger.h"

#include "engine/core/Console.h"

namespace Logging {

void GameLogger::Debug(std::string_view message, std::optional<std::string_view> category) {
    if constexpr (EnableDebugLogs) {
        if (currentLevel <= LogLevel::Debug) {
            Engine::Console::Log(
                FormatMessage(message, category.value_or(DEFAULT_CATEGORY), LogLevel::Debug));
        }
    } else {
        (void)message;
        (void)category;
    }
}

void GameLogger::Info(std::string_view message, std::optional<std::string_view> category) {
    // A message passes when its level is at or above the threshold: with currentLevel at Warning
    // (2), Info (1) fails 2 <= 1 and is dropped before any text is built.
    if (currentLevel <= LogLevel::Info) {
        Engine::Console::Log(FormatMessage(message, category.value_or(DEFAULT_CATEGORY), LogLevel::Info));
    }
}

void GameLogger::Warning(std::string_view message, std::optional<std::string_view> category) {
    if (currentLevel <= LogLevel::Warning) {
        Engine::Console::Warning(
            FormatMessage(message, category.value_or(DEFAULT_CATEGORY), LogLevel::Warning));
    }
}

// Has no level check, so errors are written whatever currentLevel is.
void GameLogger::Error(std::string_view message, std::optional<std::string_view> category) {
    Engine::Console::Error(FormatMessage(message, category.value_or(DEFAULT_CATEGORY), LogLevel::Error));
}

std::string GameLogger::FormatMessage(std::string_view message, std::string_view category, LogLevel level) {
    std::string line;
    line.reserve(message.size() + category.size() + 24);
    line += "<color=#";
    line += GetColorForLevel(level);
    line += ">[";
    line += category;
    line += "]</color> ";
    line += message;
    return line;
}

std::string_view GameLogger::GetColorForLevel(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "808080";
        case LogLevel::Info:
            return "4CA57D";
        case LogLevel::Warning:
            return "FFA500";
        case LogLevel::Error:
            return "CE342A";
    }
    return "FFFFFF";
}

}  // namespace Logging
