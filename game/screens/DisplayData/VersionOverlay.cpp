/*
 * Keeps one version label up to date with the current match. Awake settles which overlay survives
 * and writes the plain version; Update then compares the match's short id with the cached one each
 * frame and rewrites the label only on a change.
 */
#include "game/screens/DisplayData/VersionOverlay.h"

#include "engine/canvasui/Text.h"
#include "engine/core/Console.h"
#include "engine/di/Container.h"
#include "engine/platform/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "game/match/interfaces/IMatchmakingService.h"

namespace Ui::DisplayData {

void VersionOverlay::SetVersionText(Engine::CanvasUi::Text* text) {
    versionText = text;
}

void VersionOverlay::Inject(Engine::Di::Container& container) {
    matchmakingService = container.TryResolve<Interfaces::IMatchmakingService>();
}

void VersionOverlay::Awake() {
    for (const VersionOverlay* other : Engine::Scene::Object::FindObjectsOfType<VersionOverlay>(true)) {
        if (other != this) {
            Engine::Scene::Object::Destroy(transform().Root().gameObject());
            return;
        }
    }
    Engine::Scene::Object::DontDestroyOnLoad(gameObject());
    if (!versionText) {
        Engine::Console::Error("VersionText не назначен в инспекторе!");
        return;
    }
    versionText->SetText(Engine::Platform::Application::Version());
}

// The cache starts empty, so without a match the text from Awake stands. With version 1.2 and
// match id "a1b2c3d4" the label becomes "1.2 | a1b2c3", and it returns to "1.2" when the match is
// gone.
void VersionOverlay::Update() {
    if (!versionText) {
        return;
    }
    const std::string hash = CurrentHash();
    if (hash == cachedMatchHash) {
        return;
    }
    cachedMatchHash = hash;
    const std::string version = Engine::Platform::Application::Version();
    versionText->SetText(hash.empty() ? version : version + " | " + hash);
}

std::string VersionOverlay::CurrentHash() const {
    if (!matchmakingService) {
        return {};
    }
    const auto& match = matchmakingService->CurrentMatch();
    if (!match || !match->MatchId) {
        return {};
    }
    // An id shorter than HASH_LENGTH is taken whole, since substr stops at the end of the string.
    return match->MatchId->substr(0, HASH_LENGTH);
}

}  // namespace Ui::DisplayData
