/*
 * Keeps the draw list of enabled renderers, held by the current Runtime: OnEnable adds a renderer,
 * and OnDisable or the destructor takes it out.
 */
#include "engine/render2d/Renderer2D.h"

#include "engine/core/Runtime.h"
#include "engine/render/Material.h"

#include <algorithm>

namespace Engine::Render {
namespace {

struct DrawList {
    std::vector<Renderer2D*> enabled;
    std::uint64_t nextSequence = 1;
};

std::vector<Renderer2D*>& List() {
    return Engine::Runtime::Current().Get<DrawList>().enabled;
}

std::uint64_t& NextSequence() {
    return Engine::Runtime::Current().Get<DrawList>().nextSequence;
}

}  // namespace

Renderer2D::Renderer2D() : sharedMaterial(Material::DefaultSprite()) {}

Renderer2D::~Renderer2D() {
    // A listed renderer must leave before it dies, or the list would keep a dangling pointer.
    if (listed) {
        std::erase(List(), this);
    }
}

const std::vector<Renderer2D*>& Renderer2D::Enabled() {
    return List();
}

void Renderer2D::OnEnable() {
    if (!listed) {
        List().push_back(this);
        listed = true;
        // Enabling again takes a new number, so the renderer moves behind those already enabled
        // with equal keys.
        sequence = NextSequence()++;
    }
}

void Renderer2D::OnDisable() {
    if (listed) {
        std::erase(List(), this);
        listed = false;
    }
    visible = false;
}

}  // namespace Engine::Render
