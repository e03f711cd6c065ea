/*
 * Changes a camera's pixels per unit in response to input, with step and limits taken from
 * configuration. Waking creates the input object and its handlers, enabling and disabling switch
 * it, and destruction removes the handlers before disposing of it. Starting launches a coroutine
 * that polls until the configuration service is present and loaded, copies the values, and only
 * then sets the flag that lets presses through.
 */
#include "game/camera/PixelPerfectCameraZoom.h"

#include "engine/async/Waits.h"
#include "engine/di/Container.h"
#include "game/camera/PixelPerfectCamera.h"
#include "game/characters/Input/PlayerInput.h"
#include "game/core/Services/IConfigService.h"

#include <cmath>

namespace Ui::Control {

namespace {

// Clamped to [low, high] (high wins when the bounds are crossed), then truncated toward zero.
int ClampTruncated(float value, float low, float high) {
    if (value < low) {
        value = low;
    }
    if (value > high) {
        value = high;
    }
    return static_cast<int>(std::trunc(value));
}

}  // namespace

PixelPerfectCameraZoom::PixelPerfectCameraZoom() = default;
PixelPerfectCameraZoom::~PixelPerfectCameraZoom() = default;

void PixelPerfectCameraZoom::Inject(Engine::Di::Container& container) {
    configService = container.TryResolve<Services::IConfigService>();
}

void PixelPerfectCameraZoom::Awake() {
    input = std::make_unique<Characters::PlayerInput>();
    // Both lambdas capture this, so the returned handles are kept for OnDestroy to remove them.
    zoomInHandler = input->UI().ZoomIn().Started().Add([this](const auto&) { Zoom(true); });
    zoomOutHandler = input->UI().ZoomOut().Started().Add([this](const auto&) { Zoom(false); });
}

void PixelPerfectCameraZoom::OnEnable() {
    if (input) {
        input->Enable();
    }
}

void PixelPerfectCameraZoom::Start() {
    Engine::Async::Forget(Initialize(), "camera zoom initialization");
}

void PixelPerfectCameraZoom::OnDisable() {
    if (input) {
        input->Disable();
    }
}

void PixelPerfectCameraZoom::OnDestroy() {
    if (input) {
        input->UI().ZoomIn().Started().Remove(zoomInHandler);
        input->UI().ZoomOut().Started().Remove(zoomOutHandler);
        input->Dispose();
    }
}

Engine::Async::Task<void> PixelPerfectCameraZoom::Initialize() {
    while (!configService) {
        co_await Engine::Async::NextFrame();
    }
    while (!configService->IsConfigLoaded()) {
        co_await Engine::Async::NextFrame();
    }
    const auto appConfig = configService->AppConfig();
    zoomSpeed = appConfig->CameraZoomSpeed();
    zoomMin = appConfig->CameraZoomMin();
    zoomMax = appConfig->CameraZoomMax();
    // Stays set even when no camera is attached yet, so one assigned later can be zoomed from its
    // own value.
    initialized = true;
    SetInitialZoom();
}

void PixelPerfectCameraZoom::SetInitialZoom() {
    PixelPerfectCamera* target = camera.Get();
    if (target == nullptr) {
        return;
    }
    // The grid counts from the lower bound, not from zero. With bounds 16 and 64 and a step of 10,
    // the middle is 40, c is 2.4, n is 2 and the camera starts at 36.
    const double c = ((static_cast<double>(zoomMin) + zoomMax) / 2.0 - zoomMin) / zoomSpeed;
    // A step of 0 (or a broken one) gives no grid: start at the lower bound.
    const double n = std::isfinite(c) ? std::nearbyint(c) : 0.0;  // halves to even
    const double v = zoomMin + static_cast<double>(zoomSpeed) * n;
    target->SetAssetsPPU(ClampTruncated(static_cast<float>(v), zoomMin, zoomMax));
}

void PixelPerfectCameraZoom::Zoom(bool zoomIn) {
    PixelPerfectCamera* target = camera.Get();
    // Step and bounds are 0 until the configuration has been read: a press then changes nothing.
    if (target == nullptr || !initialized) {
        return;
    }
    // The fraction of the step is dropped: 2.5 moves by 2, and a step below 1 adds nothing.
    const int step = static_cast<int>(std::trunc(zoomSpeed));
    target->SetAssetsPPU(target->AssetsPPU() + (zoomIn ? step : -step));
    // The setter has already raised a sum below 1, so the value read back is at least 1: zooming
    // out from 8 by 16 gives -8, stored as 1, and a lower bound of 4 then lifts it to 4.
    target->SetAssetsPPU(ClampTruncated(static_cast<float>(target->AssetsPPU()), zoomMin, zoomMax));
}

}  // namespace Ui::Control
