/*
 * Runs a small two-state garden bed driven by action names. Interact changes the dug flag and logs
 * the outcome, while CanInteract and GetActionDescription answer from the same flag without
 * changing it. UpdateVisual turns the flag into a colour on the sprite renderer, which Awake finds
 * or creates.
 */
#include "game/screens/Examples/InteractableExample.h"

#include "engine/core/Text.h"
#include "engine/platform/Image.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureAsset.h"
#include "engine/render2d/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "game/core/Logging/Logger.h"

#include <memory>

namespace Examples {
namespace {

constexpr const char* PREFIX = "[ExampleInteractable] ";

void Line(const std::string& text) {
    Logging::Logger::Info(PREFIX + text, InteractableExample::TAG);
}

// An all-white square with its pivot in the centre.
std::shared_ptr<Engine::Render::Sprite> WhiteSquare() {
    constexpr int SIZE = InteractableExample::GENERATED_SPRITE_SIZE;
    Engine::Platform::Image pixels;
    pixels.width = SIZE;
    pixels.height = SIZE;
    // Four bytes per pixel, all 255, give opaque white: 64 * 64 * 4 = 16384 bytes. White lets the
    // renderer's colour show unaltered.
    pixels.rgba.assign(static_cast<std::size_t>(SIZE) * SIZE * 4, 255);
    auto sprite = std::make_shared<Engine::Render::Sprite>();
    sprite->name = "InteractableExample";
    sprite->texture =
        std::make_shared<Engine::Render::TextureAsset>("InteractableExample", std::move(pixels));
    sprite->rect = {0.0f, 0.0f, static_cast<float>(SIZE), static_cast<float>(SIZE)};
    sprite->pivot = {0.5f, 0.5f};
    return sprite;
}

}  // namespace

// May be called before Awake: the colours are stored, and Awake applies them once there is a
// renderer.
void InteractableExample::SetColors(Engine::Color normal, Engine::Color interacted) {
    normalColor = normal;
    interactedColor = interacted;
    UpdateVisual();
}

void InteractableExample::Awake() {
    spriteRenderer = GetComponent<Engine::Render::SpriteRenderer>();
    // A renderer already on the object keeps its sprite; the white square is made only when there
    // is none.
    if (!spriteRenderer) {
        auto& added = gameObject().AddComponent<Engine::Render::SpriteRenderer>();
        added.SetSprite(WhiteSquare());
        spriteRenderer = &added;
    }
    UpdateVisual();
}

// Names are compared in lower case, but lastAction keeps the caller's spelling: "DIG" digs and is
// remembered as "DIG". Refused and unknown actions are remembered too.
void InteractableExample::Interact(std::string_view action) {
    lastAction = std::string(action);
    const std::string name = Engine::Text::ToLower(action);
    if (name == "dig") {
        if (isInteracted) {
            Line(objectType + " уже вскопан!");
        } else {
            // The flag has to change before UpdateVisual, which picks the colour from it.
            isInteracted = true;
            UpdateVisual();
            Line(objectType + " вскопан!");
        }
    } else if (name == "plant") {
        // Planting changes no state, so it can be repeated, and a harvest needs only a dug bed,
        // planted or not.
        Line(isInteracted ? "В " + objectType + " посажены семена!"
                          : "Сначала нужно вскопать " + objectType + "!");
    } else if (name == "harvest") {
        if (isInteracted) {
            // Back to the undug state, so the bed must be dug again before the next planting or
            // harvest.
            isInteracted = false;
            UpdateVisual();
            Line("Урожай собран с " + objectType + "!");
        } else {
            Line("На " + objectType + " нечего собирать!");
        }
    } else if (name == "talk") {
        Line("Разговор с " + objectType + "!");
    } else {
        Line("Неизвестное действие: " + std::string(action));
    }
}

// Must agree with the branches of Interact, which does not call it. An undug bed allows "dig" and
// "talk", a dug one "plant", "harvest" and "talk"; an unknown name gives false.
bool InteractableExample::CanInteract(std::string_view action) const {
    const std::string name = Engine::Text::ToLower(action);
    if (name == "dig") {
        return !isInteracted;
    }
    if (name == "plant" || name == "harvest") {
        return isInteracted;
    }
    return name == "talk";
}

// Gives a text for refused actions too, naming the reason; an unknown name gets a general one.
std::string InteractableExample::GetActionDescription(std::string_view action) const {
    const std::string name = Engine::Text::ToLower(action);
    if (name == "dig") {
        return isInteracted ? "Уже вскопан" : "Вскопать грядку";
    }
    if (name == "plant") {
        return isInteracted ? "Посадить семена" : "Сначала вскопайте";
    }
    if (name == "harvest") {
        return isInteracted ? "Собрать урожай" : "Нечего собирать";
    }
    if (name == "talk") {
        return "Поговорить";
    }
    return "Взаимодействовать";
}

// Does nothing until Awake has set the renderer. By default the bed is green, and blue once dug.
void InteractableExample::UpdateVisual() {
    if (Engine::Render::SpriteRenderer* renderer = spriteRenderer.Get()) {
        renderer->SetColor(isInteracted ? interactedColor : normalColor);
    }
}

}  // namespace Examples
