/*
 * Gives raid zones the parts they lack: sound, light and particles for an entry zone, a key prompt
 * for an exit zone. Dress measures the zone's box first, because the light's radius and the area
 * of the particles both derive from it. A part is built only where the zone's reference is empty,
 * so what was set beforehand stays and a repeated call does not double it.
 */
#include "game/shelter/RaidZonePresentation.h"

#include "engine/audio/AudioClip.h"
#include "engine/lights2d/Light2D.h"
#include "engine/particles2d/ParticleSystem.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/platform/Image.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureAsset.h"
#include "engine/render2d/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiResources.h"
#include "game/core/Logging/Logger.h"
#include "game/shelter/RaidEntryZone.h"
#include "game/shelter/RaidExitZone.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Shelter {

using Logging::Logger;

namespace {

// A content picture as a sprite centred on its object; pixelsPerUnit 0 makes it one unit wide. Null
// (with the warning missing, the picture's path and tag) when the picture is missing.
std::shared_ptr<Engine::Render::Sprite> PictureSprite(const char* picture, const std::string& name,
                                                      float pixelsPerUnit, const char* missing,
                                                      const char* tag) {
    const auto image = Engine::Ui::UiResources::LoadImage(picture);
    if (image == nullptr) {
        Logger::Warning(std::string(missing) + picture, tag);
        return nullptr;
    }
    auto sprite = std::make_shared<Engine::Render::Sprite>();
    sprite->name = name;
    sprite->texture = std::make_shared<Engine::Render::TextureAsset>(sprite->name, *image);
    sprite->rect = {0.0f, 0.0f, static_cast<float>(image->width), static_cast<float>(image->height)};
    // A sprite's width in units is its pixel width divided by this value: a picture 64 pixels wide
    // gets 64 and is one unit wide when 0 is passed, or two units wide when 32 is passed. The max
    // keeps the divisor above zero.
    sprite->pixelsPerUnit =
        pixelsPerUnit > 0.0f ? pixelsPerUnit : static_cast<float>(std::max(image->width, 1));
    return sprite;
}

}  // namespace

void RaidZonePresentation::Dress(RaidEntryZone& zone) {
    if (!zone.zoneAmbientSound) {
        const auto file = Engine::Ui::UiResources::FileFor(AMBIENT_SOUND, ".wav");
        zone.zoneAmbientSound = Engine::Audio::AudioClip::LoadFromFile(file.string());
    }
    // The light and the effect cover the zone's trigger: a map object's box lies off its corner.
    Engine::Vector2 centre{0.0f, 0.0f};
    Engine::Vector2 size{1.25f, 1.25f};  // without a box: a small area round the object
    if (const auto* box = zone.GetComponent<Engine::Physics::BoxCollider2D>()) {
        centre = box->Offset();
        size = box->Size();
    }
    if (!zone.zoneLight) {
        auto& lightObject = Engine::Scene::GameObject::Create("ZoneLight", &zone.transform());
        // The box's offset is relative to the zone, so it goes in as the child's local position.
        lightObject.transform().SetLocalPosition({centre.x, centre.y, 0.0f});
        auto& light = lightObject.AddComponent<Engine::Lights2D::Light2D>();
        Engine::Lights::PointLightDef def;
        def.color = zone.zoneColor;
        def.intensity = LIGHT_INTENSITY;
        // A corner lies half a diagonal from the centre, so 0.6 of the diagonal reaches a fifth
        // further: a box of 3 by 4 has the diagonal 5, corners at 2.5 and the radius 3.
        def.radius = 0.6f * std::hypot(size.x, size.y);
        light.Light().SetDef(def);
        light.SetSortingOrder(LIGHT_SORTING_ORDER);
        zone.zoneLight = Engine::Scene::Ref<Engine::Lights2D::Light2D>(&light);
    }
    // This return skips the rest of the method, so a part added later belongs above it, or zones
    // that already have an effect would miss it.
    if (zone.zoneEffect) {
        return;
    }
    auto sprite = PictureSprite(PARTICLE_PICTURE, "raid_zone_particle", 0.0f, "Нет картинки частиц ",
                                RaidEntryZone::TAG);
    // No child object has been made yet, so zoneEffect stays empty and a later call tries again.
    if (sprite == nullptr) {
        return;
    }
    // Taken from the shorter side so that the circle stays within the box: 3 by 4 gives 1.2,
    // against 1.5 from the centre to the nearer edge.
    const float radius = 0.4f * std::min(size.x, size.y);
    auto& effectObject = Engine::Scene::GameObject::Create("ZoneEffect", &zone.transform());
    effectObject.transform().SetLocalPosition({centre.x, centre.y, 0.0f});
    auto& effect = effectObject.AddComponent<Engine::Particles2D::ParticleSystem>();
    Engine::Particles::EmitterDef def;
    def.rate = 14.0f;
    def.emitRadius = radius;
    def.lifetimeMin = 0.8f;
    def.lifetimeMax = 1.6f;
    def.speedMin = 0.3f;
    def.speedMax = 0.8f;
    def.spread = 40.0f;
    def.startSize = 0.3f;
    def.endSize = 0.08f;
    def.startColor = zone.zoneColor;
    // The same colour with alpha 0, so particles fade out without changing tint.
    def.endColor = {zone.zoneColor.r, zone.zoneColor.g, zone.zoneColor.b, 0.0f};
    effect.Emitter().SetDef(def);
    effect.SetSprite(std::move(sprite));
    effect.SetSortingOrder(EFFECT_SORTING_ORDER);
    // Without this the effect would begin with its object instead of waiting for the player to
    // step in.
    effect.SetPlayOnAwake(false);
    zone.zoneEffect = Engine::Scene::Ref<Engine::Particles2D::ParticleSystem>(&effect);
}

void RaidZonePresentation::DressExit(RaidExitZone& zone, const std::string& sortingLayer) {
    if (zone.promptIndicator) {
        return;
    }
    auto sprite = PictureSprite(PROMPT_PICTURE, "use_key_prompt", PROMPT_PIXELS_PER_UNIT,
                                "Нет картинки подсказки ", RaidExitZone::TAG);
    if (sprite == nullptr) {
        return;
    }
    auto& prompt = Engine::Scene::GameObject::Create(PROMPT_OBJECT, &zone.transform());
    auto& renderer = prompt.AddComponent<Engine::Render::SpriteRenderer>();
    renderer.SetSprite(std::move(sprite));
    renderer.SetSortingLayerName(sortingLayer);
    prompt.SetActive(false);
    // The reference is what the check at the top tests, so setting it keeps a second call from
    // adding another prompt. The object starts inactive and is reached through it.
    zone.promptIndicator = &prompt;
}

}  // namespace Shelter
