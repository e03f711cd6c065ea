#pragma once
#include "game/core/Configs/BinaryProtocolSpec.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>

namespace Configs {

// "ui": camera zoom limits and speed.
struct UiConfig {
    float cameraZoomSpeed = 10.0f;
    float cameraZoomMin = 10.0f;
    float cameraZoomMax = 60.0f;
};

// "network": match networking settings. tickRate is in updates per second.
struct NetworkConfig {
    float tickRate = 20.0f;
    std::int32_t maxInputQueueSize = 100;
    bool useBinaryProtocol = false;
    float interpolationDelay = 0.1f;
    bool enableNetworkDebugLogs = false;
    float positionErrorThreshold = 1.0f;
    bool showInterpolationGizmos = false;
};

// "clientInterpolation": smoothing of remote players and the local send interval; times in
// seconds, distances in world units.
struct ClientInterpolationConfig {
    float maxBufferAge = 2.0f;
    float sendInterval = 0.1f;
    float ignoreDistance = 1.0f;
    float correctDistance = 2.5f;
    float teleportDistance = 5.0f;
    float jitterBufferDelay = 0.075f;
    float teleportThreshold = 3.0f;
    float minDistanceToTarget = 0.5f;
};

// The "app_config" document. Each section stays absent when the document leaves it out; the
// getters then give the section's own defaults.
struct AppConfig {
    std::optional<UiConfig> ui;
    std::optional<NetworkConfig> network;
    std::optional<BinaryProtocolSpec> binaryProtocol;
    std::optional<ClientInterpolationConfig> clientInterpolation;

    // The sections, or null when absent. The pointers live as long as this document.
    const UiConfig* Ui() const { return ui ? &*ui : nullptr; }
    const NetworkConfig* Network() const { return network ? &*network : nullptr; }
    const BinaryProtocolSpec* BinaryProtocol() const { return binaryProtocol ? &*binaryProtocol : nullptr; }
    const ClientInterpolationConfig* ClientInterpolation() const {
        return clientInterpolation ? &*clientInterpolation : nullptr;
    }

    float CameraZoomSpeed() const { return ui ? ui->cameraZoomSpeed : UiConfig{}.cameraZoomSpeed; }
    float CameraZoomMin() const { return ui ? ui->cameraZoomMin : UiConfig{}.cameraZoomMin; }
    float CameraZoomMax() const { return ui ? ui->cameraZoomMax : UiConfig{}.cameraZoomMax; }
    bool UseBinaryProtocol() const { return network ? network->useBinaryProtocol : false; }
    float TickRate() const { return network ? network->tickRate : NetworkConfig{}.tickRate; }
    std::int32_t MaxInputQueueSize() const {
        return network ? network->maxInputQueueSize : NetworkConfig{}.maxInputQueueSize;
    }
    float PositionErrorThreshold() const {
        return network ? network->positionErrorThreshold : NetworkConfig{}.positionErrorThreshold;
    }
    float InterpolationDelay() const {
        return network ? network->interpolationDelay : NetworkConfig{}.interpolationDelay;
    }
    bool EnableNetworkDebugLogs() const { return network ? network->enableNetworkDebugLogs : false; }
    bool ShowInterpolationGizmos() const { return network ? network->showInterpolationGizmos : false; }
};

void from_json(const nlohmann::json& json, UiConfig& config);
void from_json(const nlohmann::json& json, NetworkConfig& config);
void from_json(const nlohmann::json& json, ClientInterpolationConfig& config);
void from_json(const nlohmann::json& json, AppConfig& config);

}  // namespace Configs
