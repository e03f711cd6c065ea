#pragma once

namespace Interfaces {

// How a non-player human attacks; a marker without members so far.
class IAttacker {
public:
    virtual ~IAttacker() = default;
};

}  // namespace Interfaces
