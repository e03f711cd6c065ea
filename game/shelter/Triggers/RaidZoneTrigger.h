#pragma once
#include "game/shelter/Triggers/ShelterTrigger.h"

namespace Interactable {

// The shelter's raid zone: Use opens the raid modal with the shelter's raids.
class RaidZoneTrigger final : public ShelterTrigger {
public:
    static constexpr const char* TAG = "RaidZone";

    void Interact(std::string_view action) override;
    std::string GetActionDescription(std::string_view action) const override;

protected:
    const char* Tag() const override { return TAG; }
    std::string EnterLine() const override { return "Игрок вошёл в зону рейда"; }
    std::string ExitLine() const override { return "Игрок покинул зону рейда"; }
};

}  // namespace Interactable
