#pragma once
#include "game/core/Services/IBinaryProtocolLayout.h"

#include <vector>

namespace TestSupport {

// The binary codec's layout as the configuration store hands it over: every layout is recorded, in
// order. Main thread only.
class FakeBinaryProtocolLayout final : public Services::IBinaryProtocolLayout {
public:
    std::vector<Configs::BinaryProtocolSpec> layouts;

    void Initialize(const Configs::BinaryProtocolSpec& spec) override { layouts.push_back(spec); }
};

}  // namespace TestSupport
