#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <memory>

namespace Engine::CanvasUi {
class Text;
}

namespace Interfaces {
class INakamaService;
}

namespace Ui::DisplayData {

// Writes the game-server session's user id on its label at wake; before there is a session the label
// says so. Without the service only a console error.
class DisplayUser final : public Engine::Scene::Component {
public:
    static constexpr const char* NO_SESSION = "нет сессии";

    void SetText(Engine::CanvasUi::Text* label);
    void Inject(Engine::Di::Container& container) override;
    void Awake() override;

private:
    Engine::Scene::Ref<Engine::CanvasUi::Text> text;
    std::shared_ptr<Interfaces::INakamaService> nakamaService;
};

}  // namespace Ui::DisplayData
