#include "engine/core/Hash.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace Engine {
namespace {

// Names kept on disk (the download cache's folders) are made of these values: they must be the
// published FNV-1a ones, fed in one piece or several.
TEST(Fnv1a64, GivesThePublishedValuesWhetherFedWholeOrInPieces) {
    EXPECT_EQ(Fnv1a64().Value(), 0xcbf29ce484222325ull);
    Fnv1a64 a;
    a.Add("a");
    EXPECT_EQ(a.Value(), 0xaf63dc4c8601ec8cull);
    Fnv1a64 whole;
    whole.Add("foobar");
    EXPECT_EQ(whole.Value(), 0x85944171f73967e8ull);
    Fnv1a64 pieces;
    pieces.Add("foo");
    pieces.Add("bar");
    EXPECT_EQ(pieces.Value(), whole.Value());
    Fnv1a64 resumed(Fnv1a64([] {
        Fnv1a64 start;
        start.Add("foo");
        return start.Value();
    }()));
    resumed.Add("bar");
    EXPECT_EQ(resumed.Value(), whole.Value());
}

}  // namespace
}  // namespace Engine
