/*
 * Fills the application configuration and its sections from JSON, one key per field. The
 * document's reader passes each section to the overload for that section's type, and the binary
 * protocol section to the one defined beside its own struct. nlohmann::json finds these functions
 * by argument-dependent lookup, so they must stay in the namespace of the structs they fill.
 */
#include "game/core/Configs/AppConfig.h"

#include "game/core/Configs/JsonFields.h"

namespace Configs {

// A key that is left out keeps the initializer from the struct, so the defaults live in the header
// alone.
void from_json(const nlohmann::json& json, UiConfig& config) {
    JsonFields::RequireObject(json, "UiConfig");
    JsonFields::Read(json, "cameraZoomSpeed", config.cameraZoomSpeed);
    JsonFields::Read(json, "cameraZoomMin", config.cameraZoomMin);
    JsonFields::Read(json, "cameraZoomMax", config.cameraZoomMax);
}

void from_json(const nlohmann::json& json, NetworkConfig& config) {
    JsonFields::RequireObject(json, "NetworkConfig");
    JsonFields::Read(json, "tickRate", config.tickRate);
    JsonFields::Read(json, "maxInputQueueSize", config.maxInputQueueSize);
    JsonFields::Read(json, "useBinaryProtocol", config.useBinaryProtocol);
    JsonFields::Read(json, "interpolationDelay", config.interpolationDelay);
    JsonFields::Read(json, "enableNetworkDebugLogs", config.enableNetworkDebugLogs);
    JsonFields::Read(json, "positionErrorThreshold", config.positionErrorThreshold);
    JsonFields::Read(json, "showInterpolationGizmos", config.showInterpolationGizmos);
}

void from_json(const nlohmann::json& json, ClientInterpolationConfig& config) {
    JsonFields::RequireObject(json, "ClientInterpolationConfig");
    JsonFields::Read(json, "maxBufferAge", config.maxBufferAge);
    JsonFields::Read(json, "sendInterval", config.sendInterval);
    JsonFields::Read(json, "ignoreDistance", config.ignoreDistance);
    JsonFields::Read(json, "correctDistance", config.correctDistance);
    JsonFields::Read(json, "teleportDistance", config.teleportDistance);
    JsonFields::Read(json, "jitterBufferDelay", config.jitterBufferDelay);
    JsonFields::Read(json, "teleportThreshold", config.teleportThreshold);
    JsonFields::Read(json, "minDistanceToTarget", config.minDistanceToTarget);
}

// The sections are optionals, so one that is left out stays empty instead of being filled with
// defaults. With {"network":{"tickRate":30}}, TickRate() gives 30 and InterpolationDelay() 0.1,
// while Ui() is null and CameraZoomMax() still gives 60.
void from_json(const nlohmann::json& json, AppConfig& config) {
    JsonFields::RequireObject(json, "AppConfig");
    JsonFields::Read(json, "ui", config.ui);
    JsonFields::Read(json, "network", config.network);
    JsonFields::Read(json, "binaryProtocol", config.binaryProtocol);
    JsonFields::Read(json, "clientInterpolation", config.clientInterpolation);
}

}  // namespace Configs
