#pragma once
#include <optional>
#include <vector>

namespace Interfaces {
class IEntity;
}

namespace Characters::LocalNPC::BehaviorsAI::Search {

// How a non-player human looks for others. Main thread only.
class IFinder {
public:
    virtual ~IFinder() = default;
    // What it sees this frame; no sequence at all when it does not look.
    virtual std::optional<std::vector<Interfaces::IEntity*>> Find() = 0;
    virtual void OnDrawGizmos() = 0;
};

}  // namespace Characters::LocalNPC::BehaviorsAI::Search
