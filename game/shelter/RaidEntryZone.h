#pragma once
#include "engine/audioscene/AudioSource.h"
#include "engine/core/Math.h"
#include "engine/lights2d/Light2D.h"
#include "engine/particles2d/ParticleSystem.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Scene {
class GameObject;
}
namespace Engine::Audio {
class AudioClip;
}
namespace Services {
class IEventBus;
}

namespace Shelter {

// An area of a map through which the local player asks to enter a raid location. Its object carries
// a 2D trigger collider; when an object tagged "Player" walks in, the zone publishes
// RaidEntryRequestedEvent with its location, and RaidEntryDismissedEvent when it walks out. Made by the
// map binding for each "raid_entry_" object, or placed by hand with the designer settings below.
// Without an event bus the entering and leaving are only logged. Main thread only.
class RaidEntryZone final : public Engine::Scene::Component {
public:
    static constexpr const char* TAG = "RaidEntryZone";
    static constexpr const char* PLAYER_TAG = "Player";

    void Inject(Engine::Di::Container& container) override;

    // Designer settings.
    std::string locationSlug = "raid_field";
    std::string raidName = "Поле";
    // "easy", "medium" and "hard" have labels of their own in the raid modal.
    std::string difficulty = "easy";
    // Items the location asks for; informative only, never checked.
    std::vector<std::string> requiredItems;
    // Presentation: a particle effect while the player is inside, a light that takes zoneColor before
    // the first frame, and a looping ambient sound at audioVolume while the player is inside. Each is
    // optional and skipped when absent.
    Engine::Scene::Ref<Engine::Particles2D::ParticleSystem> zoneEffect;
    Engine::Scene::Ref<Engine::Lights2D::Light2D> zoneLight;
    Engine::Color zoneColor{0.0f, 1.0f, 1.0f, 1.0f};
    std::shared_ptr<const Engine::Audio::AudioClip> zoneAmbientSound;
    float audioVolume = 0.5f;

    const std::string& LocationSlug() const { return locationSlug; }
    const std::string& RaidName() const { return raidName; }
    const std::string& Difficulty() const { return difficulty; }

    // The slug is always taken, even empty or absent; an empty or absent name or difficulty keeps the
    // current one.
    void Configure(std::optional<std::string> slug, std::optional<std::string> name,
                   std::optional<std::string> difficultyCode);
    bool CanPlayerEnter(const Engine::Scene::GameObject& player) const;
    // An inactive zone ignores the player's entering and leaving; switching it off also ends its sound
    // and effect.
    void SetActive(bool active);
    // The sound player made for zoneAmbientSound before the zone's first frame (absent without one).
    Engine::AudioScene::AudioSource* AmbientSource() const { return audioSource.Get(); }
    bool IsActive() const { return isActive; }

    void SetEventBus(std::shared_ptr<Services::IEventBus> bus) { eventBus = std::move(bus); }

protected:
    void Start() override;
    void OnTriggerEnter2D(Engine::Scene::GameObject& other) override;
    void OnTriggerExit2D(Engine::Scene::GameObject& other) override;

private:
    void PlayPresentation();
    void StopPresentation();

    std::shared_ptr<Services::IEventBus> eventBus;
    Engine::Scene::Ref<Engine::AudioScene::AudioSource> audioSource;
    bool isActive = true;
};

}  // namespace Shelter
