#include "engine/render2d/Renderer2D.h"

#include "engine/render/Material.h"

#include <algorithm>

namespace Engine::Render {
namespace {

std::vector<Renderer2D*>& List() {
    static std::vector<Renderer2D*> list;
    return list;
}

std::uint64_t& NextSequence() {
    static std::uint64_t next = 1;
    return next;
}

}  // namespace

Renderer2D::Renderer2D() : sharedMaterial(Material::DefaultSprite()) {}

Renderer2D::~Renderer2D() {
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
