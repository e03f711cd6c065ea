#pragma once

namespace Common::Animation {

class AnimationViewRenderer;

// An item drawn on its carrier through a layer renderer of its own.
class IAnimatedView {
public:
    virtual ~IAnimatedView() = default;
    virtual AnimationViewRenderer* View() const = 0;
    virtual void SetView(AnimationViewRenderer* view) = 0;
};

}  // namespace Common::Animation
