#pragma once
#include "engine/async/Task.h"
#include "engine/core/Math.h"
#include "game/backend/Interfaces/ThemeBackground.h"
#include "game/backend/Interfaces/ThemeData.h"

#include <memory>
#include <string>
#include <string_view>

namespace Interfaces {

// The server-driven look of the screens: a versioned theme with colours and background images,
// cached on the device so that a start shows the last theme before any network call. Main thread.
class IThemeService {
public:
    virtual ~IThemeService() = default;

    // A theme came from the cache or the server.
    virtual bool IsLoaded() const = 0;
    // The theme in use, or null.
    virtual std::shared_ptr<const ThemeData> CurrentTheme() const = 0;
    // Fetches the server's theme and takes it into use; true when a theme is in use afterwards.
    virtual Engine::Async::Task<bool> LoadThemeAsync() = 0;
    // The cached image of a background key ("auth", "hub", ...), or null.
    virtual std::shared_ptr<const ThemeBackground> GetBackground(std::string_view key) const = 0;
    // The colour of a colour key; magenta when the theme has no usable colour of that key.
    virtual Engine::Color GetColor(std::string_view key) const = 0;
    // GetColor as "rgb(R, G, B)" with channels 0..255; alpha is dropped.
    virtual std::string GetColorCSS(std::string_view key) const = 0;
};

}  // namespace Interfaces
