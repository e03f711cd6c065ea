#pragma once
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

namespace Events {

// Part of the event vocabulary; not published at present.
struct ItemPickedUpEvent {
    Engine::Scene::Ref<Engine::Scene::GameObject> Item;
};

}  // namespace Events
