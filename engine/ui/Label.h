#pragma once
#include "engine/ui/TextElement.h"

#include <string>

namespace Engine::Ui {

// A text. Style classes "unity-label" and "unity-text-element".
class Label : public TextElement {
public:
    explicit Label(std::string text = {});
    std::string_view TypeName() const override { return "Label"; }
};

}  // namespace Engine::Ui
