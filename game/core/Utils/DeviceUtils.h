#pragma once

namespace Utils {

class DeviceUtils final {
public:
    // Whether the device is a handheld one (phone, tablet); chooses the on-screen controls.
    static bool IsMobile();
};

}  // namespace Utils
