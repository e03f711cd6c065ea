#pragma once
#include <string>

namespace Engine::Render {

// The system clipboard's text (UTF-8). Without a window system it holds the text within the process.
// Main thread only.
class Clipboard final {
public:
    static std::string GetText();
    static void SetText(const std::string& text);
};

}  // namespace Engine::Render
