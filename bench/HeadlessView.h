#pragma once
#include "engine/render/Camera2D.h"
#include "engine/render/Window.h"

namespace Bench {

// A headless 640 × 360 window and a camera of its size at pixelsPerUnit, looking at the origin.
struct HeadlessView {
    static Engine::Render::WindowDef Def() {
        Engine::Render::WindowDef def;
        def.headless = true;
        def.width = 640;
        def.height = 360;
        return def;
    }

    explicit HeadlessView(float pixelsPerUnit) : window(Def()) {
        camera.width = Def().width;
        camera.height = Def().height;
        camera.pixelsPerUnit = pixelsPerUnit;
    }

    Engine::Render::Window window;
    Engine::Render::Camera2D camera;
};

}  // namespace Bench
