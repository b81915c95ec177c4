/*
 * Tests clearing the player's cache on real files in a temporary folder. The fixture points
 * XDG_CACHE_HOME there before each test, so the cache and the launcher's log both lie inside it.
 * The tests then compare the files left, the counts and the log's text; the first goes through
 * clear_player_cache and its event, the others call clear_cache_folder directly.
 */
#include "desktop/launcher/cache/clear_player_cache.hpp"
#include "desktop/launcher/tests/event_record.hpp"
#include "desktop/launcher/tests/scoped_env.hpp"

#include "testlib/files/temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace pennon_launcher::cache_test {
namespace {

namespace fs = std::filesystem;

struct CacheFixture : testing::Test {
    testlib::TempFolder dir{"launcher-cache"};
    launcher_tests::ScopedEnv env;
    // This path has to match the one clear_player_cache works out from XDG_CACHE_HOME, because the
    // first test doesn't pass it in.
    fs::path cache = dir.path / "cache" / "pennon" / "http";
    CacheFixture() { env.set("XDG_CACHE_HOME", (dir.path / "cache").string()); }
    std::string log_text() { return testlib::read_file(dir.path / "cache" / "pennon" / "log" / "launcher.log"); }
};

void touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
}

// A link to a folder of the user's files is removed as a link: what lies
// beyond it stays.
TEST_F(CacheFixture, LinksAreRemovedAsLinksAndFoldersStay) {
    fs::path outside = dir.path / "precious";
    touch(outside / "a.txt");
    touch(outside / "deep" / "b.txt");
    touch(cache / "sub" / "one");
    touch(cache / "sub" / "two");
    // The same file name is placed in the sub-folder and at the top, to show that just the top one
    // is kept as the marker.
    touch(cache / "sub" / "cleared");
    touch(cache / "cleared");
    fs::create_directory_symlink(outside, cache / "sub" / "link");
    fs::create_symlink(outside / "a.txt", cache / "file-link");

    auto events = launcher_tests::record_events([](LauncherProxy p) { clear_player_cache(p); },
                                                [](const auto& e) { return !e.empty(); });
    // The event's number isn't the count of removed files, which the log line below gives as 5.
    EXPECT_EQ(events, (std::vector<std::string>{"CacheCleared 0"}));
    EXPECT_TRUE(fs::exists(outside / "a.txt"));
    EXPECT_TRUE(fs::exists(outside / "deep" / "b.txt"));
    // symlink_status looks at the link itself. Plain exists would follow it, and would report a
    // link left behind as gone if its target had been deleted.
    EXPECT_FALSE(fs::exists(fs::symlink_status(cache / "sub" / "link")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(cache / "file-link")));
    EXPECT_TRUE(fs::is_directory(cache / "sub"));
    EXPECT_TRUE(fs::is_empty(cache / "sub")) << "the sub-folder's own \"cleared\" went too";
    std::string marker = testlib::read_file(cache / "cleared");
    // The old marker held "x", so finding digits alone proves that it was written anew.
    ASSERT_FALSE(marker.empty());
    EXPECT_EQ(marker.find_first_not_of("0123456789"), std::string::npos) << marker;
    EXPECT_GT(std::stoull(marker), 1'700'000'000'000'000'000ull);
    // Six entries were put into the cache: two plain files, two links and two named "cleared". The
    // five counted are all but the top "cleared", and the emptied sub-folder isn't counted as a
    // file.
    EXPECT_NE(log_text().find("Cleared the player's cache: 5 files removed, 0 left"), std::string::npos);
}

TEST_F(CacheFixture, NoCacheYetMakesTheFolderWithItsMarker) {
    // The cache folder doesn't exist at this point; clearing it must still succeed, with zero
    // counts and a marker.
    CacheCounts counts = clear_cache_folder(cache);
    EXPECT_EQ(counts.removed, 0u);
    EXPECT_EQ(counts.left, 0u);
    EXPECT_TRUE(fs::exists(cache / "cleared"));
    EXPECT_NE(log_text().find("Cleared the player's cache: 0 files removed, 0 left"), std::string::npos);
}

TEST_F(CacheFixture, FilesThatCantBeRemovedAreCountedAndNamed) {
    if (::geteuid() == 0) GTEST_SKIP() << "root removes files from read-only folders";
    touch(cache / "locked" / "in-use");
    // Without write permission the folder can be listed but nothing in it can be unlinked, so the
    // clearing finds the file and fails to remove it.
    fs::permissions(cache / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    CacheCounts counts = clear_cache_folder(cache);
    // Permissions are given back before the checks, so the temporary folder can be deleted even
    // when one of them fails.
    fs::permissions(cache / "locked", fs::perms::owner_all);
    EXPECT_EQ(counts.left, 1u);
    EXPECT_NE(log_text().find("Couldn't remove " + (cache / "locked" / "in-use").string() + ": Permission denied"),
              std::string::npos);
}

}  // namespace
}  // namespace pennon_launcher::cache_test
