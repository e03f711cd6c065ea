#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <memory>
#include <string>

namespace Engine::CanvasUi {
class Text;
}

namespace Interfaces {
class IMatchmakingService;
}

namespace Ui::DisplayData {

// The application version on a canvas label, followed by " | " and the first six characters of the
// current match's id while there is a match. Kept across scene loads; one overlay at a time: a later
// copy (its scene entered again) removes its own canvas at wake and leaves the first one showing.
class VersionOverlay final : public Engine::Scene::Component {
public:
    static constexpr std::size_t HASH_LENGTH = 6;

    void SetVersionText(Engine::CanvasUi::Text* text);
    void Inject(Engine::Di::Container& container) override;

    void Awake() override;
    void Update() override;

private:
    std::string CurrentHash() const;

    Engine::Scene::Ref<Engine::CanvasUi::Text> versionText;
    std::shared_ptr<Interfaces::IMatchmakingService> matchmakingService;
    std::string cachedMatchHash;
};

}  // namespace Ui::DisplayData
