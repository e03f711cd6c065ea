#pragma once

namespace Configs {

// The deployment environments; Env names the one this build is for.
class EnvConfig final {
public:
    static constexpr int LOCAL = 0;
    static constexpr int DEV = 1;
    static constexpr int STAGE = 2;
    static constexpr int PROD = 3;
    static constexpr int QT4 = 4;
    static constexpr int Env = QT4;
};

}  // namespace Configs
