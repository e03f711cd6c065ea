#include "game/core/Utils/DeviceUtils.h"

namespace Utils {

// This client is built for desktop machines only, which are never handheld.
bool DeviceUtils::IsMobile() {
    return false;
}

}  // namespace Utils
