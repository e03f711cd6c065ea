/*
 * Turns the JSON text of each configuration document into an immutable object and stores it,
 * logging the outcome in place of returning it. The five loaders follow one path: parse into a
 * local pointer, stop on failure, swap the stored pointer, recompute the loaded flag, then log.
 * The application configuration also hands its binary protocol section to the layout object, if
 * both exist.
 */
#include "game/core/Services/ConfigService.h"

#include "game/core/Logging/Logger.h"
#include "game/core/Utils/Format.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <optional>
#include <string>

namespace Services {
namespace {

using Logging::Logger;

// The reason written after the parse error of a document that is the JSON literal null.
constexpr std::string_view NULL_DOCUMENT_REASON = "документ равен null";

// Null is kept apart from Failed because a null document replaces the stored one, whereas a
// failure must leave it untouched.
enum class Parsed { Document, Null, Failed };

// Parses text into a new document. Writes the empty-text or parse error itself; the caller handles
// the null document.
template <typename T>
Parsed Parse(std::string_view text, std::string_view name, std::shared_ptr<const T>& out) {
    if (text.empty()) {
        Logger::Error(std::string(name) + " JSON пустой", ConfigService::TAG);
        return Parsed::Failed;
    }
    try {
        const nlohmann::json json = nlohmann::json::parse(text);
        if (json.is_null()) {
            out = nullptr;
            return Parsed::Null;
        }
        // Filled through a local pointer, so an exception halfway through from_json leaves out
        // unchanged and no partly read document reaches a caller.
        auto document = std::make_shared<T>();
        from_json(json, *document);
        out = std::move(document);
        return Parsed::Document;
    } catch (const std::exception& error) {
        // Syntax errors and errors thrown by from_json both end here, which keeps them from
        // escaping the loaders.
        Logger::Error("Ошибка десериализации " + std::string(name) + ": " + error.what(), ConfigService::TAG);
        return Parsed::Failed;
    }
}

void NullDocumentError(std::string_view name) {
    Logger::Error("Ошибка десериализации " + std::string(name) + ": " + std::string(NULL_DOCUMENT_REASON),
                  ConfigService::TAG);
}

}  // namespace

// Derived from the pointers on every store, not counted, so loading one document twice cannot
// stand in for another. With all five held it is true; a later null document turns it false again.
void ConfigService::RecomputeLoaded() {
    isConfigLoaded = gameConfig && appConfig && enemyConfig && playerConfig && mapsConfig;
}

void ConfigService::LoadGameConfig(std::string_view jsonConfig) {
    std::shared_ptr<const Configs::GameConfig> document;
    const Parsed parsed = Parse(jsonConfig, "GameConfig", document);
    if (parsed == Parsed::Failed) {
        return;
    }
    // For a null document this assigns nullptr and drops the earlier configuration. The flag must
    // be recomputed before the early return below, or it would stay true with a document gone.
    gameConfig = document;
    RecomputeLoaded();
    if (parsed == Parsed::Null) {
        NullDocumentError("GameConfig");
        return;
    }
    Logger::Info(Utils::Format("GameConfig загружен успешно. SomeBoolValue: {0}, SomeIntValue: {1}",
                               document->SomeBoolValue(), document->SomeIntValue()),
                 TAG);
}

void ConfigService::LoadAppConfig(std::string_view jsonConfig) {
    std::shared_ptr<const Configs::AppConfig> document;
    const Parsed parsed = Parse(jsonConfig, "AppConfig", document);
    if (parsed == Parsed::Failed) {
        return;
    }
    appConfig = document;
    RecomputeLoaded();
    if (parsed == Parsed::Null) {
        NullDocumentError("AppConfig");
        return;
    }
    const Configs::BinaryProtocolSpec* spec = document->BinaryProtocol();
    // Runs after the new configuration is stored, so code reached from Initialize already sees it
    // through AppConfig(). A document without the section makes no call, and the layout is not
    // told that the section is gone.
    if (spec != nullptr && binaryLayout) {
        binaryLayout->Initialize(*spec);
    }
    // A missing section and a section without a version both log as "none".
    const std::string version = spec && spec->version ? *spec->version : std::string("none");
    Logger::Info(Utils::Format("AppConfig загружен успешно. CameraZoomSpeed: {0}, Binary Protocol: {1}",
                               document->CameraZoomSpeed(), version),
                 TAG);
}

void ConfigService::LoadEnemyConfig(std::string_view jsonConfig) {
    std::shared_ptr<const Configs::EnemyConfig> document;
    const Parsed parsed = Parse(jsonConfig, "EnemyConfig", document);
    if (parsed == Parsed::Failed) {
        return;
    }
    enemyConfig = document;
    RecomputeLoaded();
    if (parsed == Parsed::Null) {
        NullDocumentError("EnemyConfig");
        return;
    }
    Logger::Info(Utils::Format("EnemyConfig загружен успешно. EnemyHumanWalkingSpeed: {0}",
                               document->EnemyHumanWalkingSpeed()),
                 TAG);
}

void ConfigService::LoadPlayerConfig(std::string_view jsonConfig) {
    std::shared_ptr<const Configs::PlayerConfig> document;
    const Parsed parsed = Parse(jsonConfig, "PlayerConfig", document);
    if (parsed == Parsed::Failed) {
        return;
    }
    playerConfig = document;
    RecomputeLoaded();
    if (parsed == Parsed::Null) {
        Logger::Error("PlayerConfig == null после десериализации", TAG);
        return;
    }
    Logger::Info(Utils::Format("PlayerConfig загружен успешно. PlayerWalkingSpeed: {0}",
                               document->PlayerWalkingSpeed()),
                 TAG);
}

void ConfigService::LoadMapsConfig(std::string_view jsonConfig) {
    std::shared_ptr<const Configs::MapsConfig> document;
    const Parsed parsed = Parse(jsonConfig, "MapsConfig", document);
    if (parsed == Parsed::Failed) {
        return;
    }
    mapsConfig = document;
    RecomputeLoaded();
    if (parsed == Parsed::Null) {
        Logger::Error("MapsConfig == null после десериализации", TAG);
        return;
    }
    // A document without a map list is still stored and counts toward the loaded flag; only the
    // success line is left out, as there is no size to report.
    if (document->Maps()) {
        Logger::Info(
            Utils::Format("MapsConfig загружен успешно. Количество карт: {0}", document->Maps()->size()),
            TAG);
    }
}

}  // namespace Services
