#pragma once
#include <string_view>

namespace Engine::DebugUi {

class DebugOverlay;

// Immediate-mode calls for the current runtime's debug overlay, made every frame between the frame's
// input and its render (from a component's Update, say). Without an overlay (no window, or none made)
// every call does nothing and Button returns false, so callers need not check. An area left open is
// closed by the overlay's Render. Main thread only.
class DebugGui final {
public:
    DebugGui() = delete;

    static bool IsAvailable();

    // A fixed, untitled area at (x, y) of width × height in window pixels; the calls up to EndArea lay
    // their items out in it, top to bottom.
    static void BeginArea(float x, float y, float width, float height);
    static void EndArea();

    // One line of text.
    static void Label(std::string_view text);
    // Text of any number of lines ('\n' breaks), wrapped to the area's width.
    static void TextArea(std::string_view text);
    // A push button; true in the frame its click ends (pressed and released over it).
    static bool Button(std::string_view text);

    // For DebugOverlay: makes it the target of these calls (null: none), and closes the frame's areas.
    static void SetOverlay(DebugOverlay* overlay);
    static void CloseOpenAreas();
};

}  // namespace Engine::DebugUi
