#pragma once
#include "game/characters/Animation/AnimationViewTypes.h"

#include <string>

namespace Common::Animation {

// A layer definition (content): the template of the layer object, which carries an animator.
struct AnimationViewSo {
    std::string name;
    std::string displayName;
    std::string description;
    std::string view;  // template name of the layer object
    AnimationViewTypes viewType = AnimationViewTypes::None;
};

}  // namespace Common::Animation
