/*
 * Routes finger and mouse events to the on-screen controls and draws them. Each event becomes a
 * pointer down, move or up; the down is hit-tested against the layout and recorded in the held
 * map, and later moves and lifts follow that record, not the position. The controls are looked up
 * in the scene at each use, and drawing reads their state back from them, so what is shown is what
 * the virtual gamepad holds. SetOutputSize has to supply a layout before touches can land.
 */
#include "game/screens/Responsive/MobileControls.h"

#include "engine/events/EventSource.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Object.h"
#include "game/screens/Responsive/JoystickUIController.h"
#include "game/screens/Responsive/MobileButtonsUIController.h"

#include <algorithm>
#include <cmath>

namespace Ui::Control {
namespace {

using Engine::Events::EventType;

// Looked up on each call and not cached, so no pointer is kept across a scene change. Null stands
// for both an absent and an inactive joystick.
JoystickUIController* ActiveJoystick() {
    auto* joystick = Engine::Scene::Object::FindObjectOfType<JoystickUIController>();
    return joystick != nullptr && joystick->IsActiveAndEnabled() ? joystick : nullptr;
}

MobileButtonsUIController* ActiveButtons() {
    auto* buttons = Engine::Scene::Object::FindObjectOfType<MobileButtonsUIController>();
    return buttons != nullptr && buttons->IsActiveAndEnabled() ? buttons : nullptr;
}

// Draws a square of side twice the radius whose four corners are rounded by the full radius, which
// leaves a circle.
void FillCircle(Engine::Render::Renderer& renderer, const MobileControls::Circle& circle,
                Engine::Color colour) {
    const float radii[4] = {circle.radius, circle.radius, circle.radius, circle.radius};
    renderer.FillRoundedRect({circle.centre.x - circle.radius, circle.centre.y - circle.radius,
                              circle.radius * 2.0f, circle.radius * 2.0f},
                             radii, colour);
}

}  // namespace

bool MobileControls::Circle::Contains(Engine::Vector2 point) const {
    const float dx = point.x - centre.x;
    const float dy = point.y - centre.y;
    // Compares squared lengths, which avoids a square root; a point exactly on the edge counts as
    // inside.
    return dx * dx + dy * dy <= radius * radius;
}

// Everything scales with the shorter side and is anchored to the bottom corners. For 1920x1080 the
// unit is 1080, the pad radius 172.8 and the margin 64.8, so the pad's centre is (237.6, 842.4).
MobileControls::Layout MobileControls::LayoutFor(int width, int height) {
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float unit = std::min(w, h);
    Layout result;
    const float padRadius = unit * 0.16f;
    const float margin = unit * 0.06f;
    result.pad = {{margin + padRadius, h - margin - padRadius}, padRadius};
    const float button = unit * 0.07f;
    // A diamond around a centre point: Attack at the bottom right, Run left of it, Use above it,
    // Inventory at the top.
    const Engine::Vector2 hub{w - margin - button * 3.0f, h - margin - button * 3.0f};
    const float spread = button * 2.0f;
    // Listed in the order of the Button enum, since the index is cast to it on a hit. In button
    // radii the closest pair, Attack and Use, lies about 2.24 apart against a radius sum of 2.2,
    // so no two circles overlap and a point hits at most one.
    result.buttons = {Circle{{hub.x + spread, hub.y + spread * 0.5f}, button * 1.2f},
                      Circle{{hub.x - spread * 0.5f, hub.y + spread}, button},
                      Circle{{hub.x + spread * 0.5f, hub.y - spread * 0.5f}, button},
                      Circle{{hub.x - spread * 0.5f, hub.y - spread * 1.5f}, button}};
    return result;
}

MobileControls::MobileControls(Engine::Events::IEventSource& source) : events(source) {
    // The callback captures this, so the object must stay at its address; copying is deleted and
    // the destructor removes the listener.
    listener = events.AddEventListener([this](const Engine::Events::Event& event) { HandleEvent(event); });
}

MobileControls::~MobileControls() {
    events.RemoveEventListener(listener);
}

void MobileControls::SetOutputSize(int width, int height) {
    layout = LayoutFor(width, height);
}

void MobileControls::HandleEvent(const Engine::Events::Event& event) {
    const Engine::Vector2 at{event.x, event.y};
    switch (event.type) {
        case EventType::FingerDown:
            PointerDown(event.which, at);
            break;
        case EventType::FingerMove:
            PointerMove(event.which, at);
            break;
        case EventType::FingerUp:
            PointerUp(event.which);
            break;
        // The mouse events the platform makes from a touch arrive as finger events too.
        case EventType::MouseButtonDown:
            if (event.button == Engine::Events::MouseButton::Left && !event.fromTouch) {
                PointerDown(MOUSE, at);
            }
            break;
        // Moves arrive without a button check: PointerMove ignores the mouse unless an earlier
        // press took the stick.
        case EventType::MouseMove:
            if (!event.fromTouch) {
                PointerMove(MOUSE, at);
            }
            break;
        case EventType::MouseButtonUp:
            if (event.button == Engine::Events::MouseButton::Left && !event.fromTouch) {
                PointerUp(MOUSE);
            }
            break;
        default:
            break;
    }
}

void MobileControls::PointerDown(std::int64_t pointer, Engine::Vector2 at) {
    // A repeated down of a pointer that already holds something keeps the first hold.
    if (held.contains(pointer)) {
        return;
    }
    if (JoystickUIController* joystick = ActiveJoystick(); joystick != nullptr && layout.pad.Contains(at)) {
        // The hold is recorded before the move, because PointerMove ignores a pointer that does
        // not hold the stick. The stick thus deflects at once when the touch lands off centre.
        held[pointer] = STICK;
        PointerMove(pointer, at);
        return;
    }
    if (MobileButtonsUIController* buttons = ActiveButtons()) {
        for (std::size_t index = 0; index < layout.buttons.size(); ++index) {
            if (layout.buttons[index].Contains(at)) {
                held[pointer] = static_cast<int>(index);
                buttons->SetPressed(static_cast<MobileButtonsUIController::Button>(index), true);
                return;
            }
        }
    }
}

void MobileControls::PointerMove(std::int64_t pointer, Engine::Vector2 at) {
    const auto found = held.find(pointer);
    if (found == held.end() || found->second != STICK) {
        return;
    }
    if (JoystickUIController* joystick = ActiveJoystick()) {
        // Screen y grows downwards; the stick's y grows upwards. The stick cuts the length to 1.
        joystick->SetDeflection({(at.x - layout.pad.centre.x) / layout.pad.radius,
                                 (layout.pad.centre.y - at.y) / layout.pad.radius});
    }
}

void MobileControls::PointerUp(std::int64_t pointer) {
    const auto found = held.find(pointer);
    if (found == held.end()) {
        return;
    }
    const int what = found->second;
    // The hold ends even if the control has been deactivated meanwhile, so the same pointer can
    // press again. In that case nothing is left to release, since disabling destroyed the virtual
    // control.
    held.erase(found);
    if (what == STICK) {
        if (JoystickUIController* joystick = ActiveJoystick()) {
            joystick->ReleaseStick();
        }
    } else if (MobileButtonsUIController* buttons = ActiveButtons()) {
        buttons->SetPressed(static_cast<MobileButtonsUIController::Button>(what), false);
    }
}

void MobileControls::Draw(Engine::Render::Renderer& renderer) const {
    if (const JoystickUIController* joystick = ActiveJoystick()) {
        FillCircle(renderer, layout.pad, {1.0f, 1.0f, 1.0f, 0.18f});
        const Engine::Vector2 deflection = joystick->Deflection();
        const float knobRadius = layout.pad.radius * 0.45f;
        // The knob's centre travels the radius left over by the knob, 0.55 of the pad, so at full
        // deflection its edge just touches the pad's edge (0.55 + 0.45 = 1).
        const float reach = layout.pad.radius - knobRadius;
        FillCircle(renderer,
                   {{layout.pad.centre.x + deflection.x * reach, layout.pad.centre.y - deflection.y * reach},
                    knobRadius},
                   {1.0f, 1.0f, 1.0f, 0.5f});
    }
    if (const MobileButtonsUIController* buttons = ActiveButtons()) {
        for (std::size_t index = 0; index < layout.buttons.size(); ++index) {
            const bool down = buttons->IsPressed(static_cast<MobileButtonsUIController::Button>(index));
            FillCircle(renderer, layout.buttons[index], {1.0f, 1.0f, 1.0f, down ? 0.55f : 0.25f});
        }
    }
}

}  // namespace Ui::Control
