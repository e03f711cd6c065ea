#pragma once
// Shared by the scene manager's own sources only: no other file includes this header.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <typeinfo>

namespace Engine::Scene::Internal {

// Writes a console error naming what threw, where, and the exception's text.
void ReportFailure(std::string_view what, std::string_view where, const std::exception_ptr& error);

// The readable name of a type.
std::string TypeName(const std::type_info& type);

// Runs one callback of a component. A throwing callback is reported and the pass goes on, so that one
// broken component never stops the frame. The type is taken before the call: the callback may destroy
// the component.
template <typename Call>
void Invoke(const char* what, Component& component, Call call) {
    const std::type_info& type = typeid(component);
    try {
        call();
    } catch (...) {
        ReportFailure(what, TypeName(type), std::current_exception());
    }
}

// Pre-order walk of a subtree.
template <typename Visit>
void WalkSubtree(GameObject& root, Visit&& visit) {
    visit(root);
    Transform& node = root.transform();
    for (std::size_t index = 0; index < node.ChildCount(); ++index) {
        WalkSubtree(node.GetChild(index).gameObject(), visit);
    }
}

}  // namespace Engine::Scene::Internal
