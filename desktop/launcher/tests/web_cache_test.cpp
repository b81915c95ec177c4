#include "desktop/launcher/window/web_cache.hpp"
#include "testlib/files/temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace pennon_launcher::web_cache_test {
namespace {

namespace fs = std::filesystem;

void put_file(const fs::path& p, std::string_view text = "x") {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

TEST(WebCache, FirstStartWritesTheVersion) {
    testlib::TempFolder dir("lnchweb-cache");
    auto data = dir.path / "pennon-launcher";
    auto line = clear_web_cache_for_version(data, "8.1.0 (abc)");
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, "Cleared the launcher's web cache for a new version (unknown -> 8.1.0 (abc)): nothing was there");
    EXPECT_EQ(testlib::read_file(data / "launcher-version"), "8.1.0 (abc)");
    EXPECT_EQ(clear_web_cache_for_version(data, "8.1.0 (abc)"), std::nullopt);
    put_file(data / "launcher-version", "  8.1.0 (abc)\r\n");
    EXPECT_EQ(clear_web_cache_for_version(data, "8.1.0 (abc)"), std::nullopt);
}

TEST(WebCache, NewVersionRemovesFoldersAndLinksNotTheirTargets) {
    testlib::TempFolder dir("lnchweb-cache");
    auto data = dir.path / "d";
    put_file(data / "launcher-version", "8.0.9 (old)");
    put_file(data / "EBWebView/Default/Cache/a/b");
    put_file(dir.path / "outside/keep");
    fs::create_directories(data / "EBWebView");
    fs::create_symlink(dir.path / "outside", data / "EBWebView/ShaderCache");
    auto line = clear_web_cache_for_version(data, "8.1.0 (new)");
    ASSERT_TRUE(line);
    EXPECT_EQ(*line,
              "Cleared the launcher's web cache for a new version (8.0.9 (old) -> 8.1.0 (new)): "
              "EBWebView/Default/Cache, EBWebView/ShaderCache");
    EXPECT_FALSE(fs::exists(data / "EBWebView/Default/Cache"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(data / "EBWebView/ShaderCache")));
    EXPECT_TRUE(fs::exists(dir.path / "outside/keep"));
    EXPECT_EQ(testlib::read_file(data / "launcher-version"), "8.1.0 (new)");
}

TEST(WebCache, AFailureKeepsTheOldVersionFile) {
    testlib::TempFolder dir("lnchweb-cache");
    auto data = dir.path / "d";
    put_file(data / "launcher-version", "old");
    put_file(data / "EBWebView/GPUCache.tmp");
    put_file(data / "EBWebView/Default/GPUCache");  // a plain file where a folder belongs
    auto line = clear_web_cache_for_version(data, "new");
    ASSERT_TRUE(line);
    EXPECT_EQ(*line,
              "Cleared the launcher's web cache for a new version (old -> new): nothing was there; "
              "couldn't remove EBWebView/Default/GPUCache: Not a directory");
    EXPECT_EQ(testlib::read_file(data / "launcher-version"), "old");
    EXPECT_TRUE(clear_web_cache_for_version(data, "new"));
}

}  // namespace
}  // namespace pennon_launcher::web_cache_test
