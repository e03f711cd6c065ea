#include "game/core/Utils/DeviceUtils.h"

#include "engine/platform/Screen.h"

namespace Utils {

// The platform layer reports the device type; this desktop build is never handheld unless it is told so.
bool DeviceUtils::IsMobile() {
    return Engine::Platform::Screen::IsHandheld();
}

}  // namespace Utils
