#pragma once
#include "engine/events/Event.h"

// The window's events under the names the drawing and UI code use.
namespace Engine::Render {

using Engine::Events::Event;
using Engine::Events::EventType;
using Engine::Events::Key;
using Engine::Events::KeyModifier;
using Engine::Events::MouseButton;
using enum Engine::Events::KeyModifier;

}  // namespace Engine::Render
