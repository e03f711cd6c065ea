#include "game/core/Logging/Logger.h"

#include "engine/di/Container.h"
#include "game/core/Logging/GameLogger.h"

#include <mutex>

namespace Logging {
namespace {

std::mutex& CacheMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<ILogger>& Cached() {
    static std::shared_ptr<ILogger> instance;
    return instance;
}

std::shared_ptr<ILogger> Fallback() {
    static const std::shared_ptr<ILogger> fallback = std::make_shared<GameLogger>();
    return fallback;
}

// The container's logger, or null while there is none. Resolution failures count as "no logger".
std::shared_ptr<ILogger> FromContainer() {
    try {
        Engine::Di::Container* container = Engine::Di::ProjectContext::Get();
        if (container != nullptr && container->HasBinding<ILogger>()) {
            return container->Resolve<ILogger>();
        }
    } catch (...) {
        // Swallowed on purpose: the fallback logger takes the line and the next call tries again.
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<ILogger> Logger::Instance() {
    {
        std::lock_guard lock(CacheMutex());
        if (Cached()) {
            return Cached();
        }
    }
    // Resolved outside the lock: creating the logger may itself log.
    if (std::shared_ptr<ILogger> resolved = FromContainer()) {
        std::lock_guard lock(CacheMutex());
        if (!Cached()) {
            Cached() = resolved;
        }
        return Cached();
    }
    return Fallback();
}

void Logger::SetInstance(std::shared_ptr<ILogger> logger) {
    std::lock_guard lock(CacheMutex());
    Cached() = std::move(logger);
}

ILogger& Logger::FallbackLogger() {
    return *Fallback();
}

void Logger::Debug(std::string_view message, std::optional<std::string_view> category) {
    Instance()->Debug(message, category);
}

void Logger::Info(std::string_view message, std::optional<std::string_view> category) {
    Instance()->Info(message, category);
}

void Logger::Warning(std::string_view message, std::optional<std::string_view> category) {
    Instance()->Warning(message, category);
}

void Logger::Error(std::string_view message, std::optional<std::string_view> category) {
    Instance()->Error(message, category);
}

LogLevel Logger::CurrentLevel() {
    return Instance()->CurrentLevel();
}

void Logger::SetCurrentLevel(LogLevel level) {
    Instance()->SetCurrentLevel(level);
}

}  // namespace Logging
