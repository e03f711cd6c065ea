/*
 * Bundles are built in memory with BundleWriter and opened again with Bundle, to check that names,
 * order, dependencies and contents survive the round trip. The other tests cover refusals: entry
 * names that are not plain relative paths, archives that are damaged, and entries over a given
 * limit. All of these failures surface as BundleError.
 */
#include "engine/content/Bundle.h"
#include "engine/content/BundleWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Engine::Content::Bundle;
using Engine::Content::BundleError;
using Engine::Content::BundleWriter;

TEST(Bundle, WrittenBundleOpensWithItsManifestInOrder) {
    BundleWriter writer("map_forest");
    writer.AddDependency("tiles_common");
    writer.AddAsset("forest.tmx", std::string("<map/>"));
    writer.AddAsset("art/trees.png", std::vector<std::uint8_t>{1, 2, 3});
    auto bundle = Bundle::OpenMemory(writer.Write(), "test");

    EXPECT_EQ(bundle->Name(), "map_forest");
    EXPECT_EQ(bundle->AssetNames(), (std::vector<std::string>{"forest.tmx", "art/trees.png"}));
    EXPECT_EQ(bundle->Dependencies(), std::vector<std::string>{"tiles_common"});
    EXPECT_EQ(bundle->LoadText("forest.tmx"), "<map/>");
    EXPECT_EQ(bundle->LoadBytes("art/trees.png"), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_THROW((void)bundle->LoadBytes("missing.png"), BundleError);
    // Contents are no longer readable after Unload, even for an asset that was read just before.
    bundle->Unload();
    EXPECT_THROW((void)bundle->LoadText("forest.tmx"), BundleError);
}

TEST(Bundle, EntryNamesThatCouldLeaveTheFolderAreUnsafe) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"map.tmx", true},    {"art/tiles.png", true}, {"/etc/passwd", false},
        {"../up.png", false}, {"a/../../b", false},    {"a\\b", false},
        {"C:/x", false},      {"a//b", false},         {"./a", false},
        {"", false},          {"a/", false},
    };
    for (const auto& [name, safe] : cases) {
        // The name is added to the failure message, since the loop would otherwise not show which
        // case failed.
        EXPECT_EQ(Bundle::IsSafeEntryName(name), safe) << name;
    }
}

TEST(Bundle, HostileOrBrokenArchivesAreRefusedWithAReason) {
    EXPECT_THROW((void)Bundle::OpenMemory({'n', 'o', 't', ' ', 'z', 'i', 'p'}, "junk"), BundleError);

    BundleWriter writer("big");
    writer.AddAsset("a.bin", std::vector<std::uint8_t>(4096, 7));
    std::vector<std::uint8_t> bytes = writer.Write();
    Engine::Content::BundleLimits tight;
    // The entry holds 4096 bytes, four times this limit. Its repeated byte packs well, so the size
    // that counts is the unpacked one.
    tight.maxEntryBytes = 1024;
    EXPECT_THROW((void)Bundle::OpenMemory(bytes, "big", tight), BundleError);

    // A zip keeps its directory at the end, so cutting off the second half loses the list of
    // entries.
    bytes.resize(bytes.size() / 2);  // truncated download
    EXPECT_THROW((void)Bundle::OpenMemory(bytes, "truncated"), BundleError);
}

TEST(Bundle, WriterRefusesUnsafeAssetNames) {
    BundleWriter writer("bad");
    // The name is accepted here without complaint; the refusal comes only from Write().
    writer.AddAsset("../escape.txt", std::string("x"));
    EXPECT_THROW((void)writer.Write(), BundleError);
}

}  // namespace
