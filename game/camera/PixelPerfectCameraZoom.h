#pragma once
#include "engine/async/Task.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/camera/PixelPerfectCamera.h"

#include <cstddef>
#include <memory>

namespace Characters {
class PlayerInput;
}

namespace Services {
class IConfigService;
}

namespace Ui::Control {

// Zooms the pixel-perfect camera in whole steps of its assets pixels per unit on the UI map's ZoomIn
// and ZoomOut actions (each press once, when it starts), within the bounds and with the step of the
// application configuration. Before its first frame it waits, a frame at a time, for the configuration
// store to report loaded, then reads the step and bounds once and starts on the step nearest the
// middle of the bounds. Presses before that change nothing. Main thread only.
class PixelPerfectCameraZoom final : public Engine::Scene::Component {
public:
    PixelPerfectCameraZoom();
    ~PixelPerfectCameraZoom() override;

    void Inject(Engine::Di::Container& container) override;

    PixelPerfectCamera* Camera() const { return camera.Get(); }
    void SetCamera(PixelPerfectCamera* value) { camera = value; }

    // One step in (larger pixels per unit) or out, clamped to the bounds.
    void Zoom(bool zoomIn);
    // The grid step nearest the middle of the bounds.
    void SetInitialZoom();

    bool IsInitialized() const { return initialized; }
    float ZoomSpeed() const { return zoomSpeed; }
    float ZoomMin() const { return zoomMin; }
    float ZoomMax() const { return zoomMax; }
    Characters::PlayerInput* Input() const { return input.get(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Engine::Async::Task<void> Initialize();

    std::shared_ptr<Services::IConfigService> configService;
    Engine::Scene::Ref<PixelPerfectCamera> camera;
    std::unique_ptr<Characters::PlayerInput> input;
    std::size_t zoomInHandler = 0;
    std::size_t zoomOutHandler = 0;
    float zoomSpeed = 0.0f;
    float zoomMin = 0.0f;
    float zoomMax = 0.0f;
    bool initialized = false;
};

}  // namespace Ui::Control
