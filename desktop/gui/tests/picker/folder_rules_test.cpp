// What a chosen folder opens, and which answers to the root-movie question
// count as inside it, on folders made for each case.
#include "desktop/gui/picker/folder_rules.hpp"
#include "testlib/files/temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace pennon_gui::picker::folder_rules_test {
namespace {

namespace fs = std::filesystem;

void put(const fs::path& path, std::string_view bytes = "FWS") {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The movie named by the url is not created by any case here, so the manifest alone has to make
// the folder a bundle.
constexpr const char* kManifest = "[bundle]\nname = \"Demo\"\nurl = \"file:///movie.swf\"\n";

TEST(FolderRules, AFolderOpensAsABundleItsOnlyMovieOrAsksForTheRoot) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        int expect;  // 0 bundle, 1 movie, 2 ask
        const char* movie = "";
    };
    const Case cases[] = {
        {"bundle manifest, no walk though two movies lie below",
         [](const fs::path& d) {
             // Without the manifest, the two movies below would make this folder ask for its root.
             put(d / "pennon-bundle.toml", kManifest);
             put(d / "content/a.swf");
             put(d / "content/b.swf");
         },
         0},
        {"one movie at depth 3", [](const fs::path& d) { put(d / "a/b/c/game.swf"); }, 1, "a/b/c/game.swf"},
        {"one movie beside other files",
         [](const fs::path& d) {
             // The backup's last extension is .bak, so it doesn't count as a second movie.
             put(d / "readme.txt");
             put(d / "x/movie.swf");
             put(d / "x/movie.swf.bak");
         },
         1, "x/movie.swf"},
        {"only an upper-case extension", [](const fs::path& d) { put(d / "GAME.SWF"); }, 2},
        {"two movies", [](const fs::path& d) { put(d / "one.swf"), put(d / "deep/er/two.swf"); }, 2},
        {"nothing at all", [](const fs::path& d) { put(d / "notes.txt"); }, 2},
        {"a link to a movie is not counted",
         [](const fs::path& d) {
             // A counted link would make two movies and the folder would ask. Expecting one shows
             // that only the real file counts.
             put(d / "real/game.swf");
             fs::create_symlink(d / "real/game.swf", d / "linked.swf");
         },
         1, "real/game.swf"},
        {"a folder named like a movie is not one",
         [](const fs::path& d) {
             // Here too a wrong count would give two. The walk must still go into the folder to
             // find the movie inside.
             fs::create_directories(d / "dir.swf");
             put(d / "dir.swf/inner.swf");
         },
         1, "dir.swf/inner.swf"},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so no case sees another's files.
        testlib::TempFolder dir("picker-rules");
        c.make(dir.path);
        const auto got = folder_content(dir.path);
        // The expected number is the index in the result's variant, so reordering its alternatives
        // means changing the table. Checking it first also keeps the get below from throwing.
        ASSERT_EQ(static_cast<int>(got.index()), c.expect) << c.name;
        if (c.expect == 1) {
            EXPECT_EQ(std::get<OpensMovie>(got).movie, dir.path / c.movie) << c.name;
        }
    }
}

TEST(FolderRules, TheWalkStopsAtTheSecondMovieInALargeTree) {
    testlib::TempFolder dir("picker-large");
    // Every folder holds one movie, so the second one found already settles the answer, whichever
    // folders are visited first.
    for (int i = 0; i < 200; ++i) put(dir.path / ("d" + std::to_string(i)) / "m.swf");
    EXPECT_TRUE(std::holds_alternative<AsksForRoot>(folder_content(dir.path)));
}

TEST(FolderRules, OnlyFilesReallyInsideTheFolderAreAccepted) {
    testlib::TempFolder dir("picker-inside");
    const fs::path root = dir.path / "game";
    put(root / "levels/one.swf");
    put(root / "top.swf");
    put(dir.path / "game-2/other.swf");
    put(dir.path / "elsewhere/x.swf");
    // This link's own path lies inside the folder but its target doesn't; the next link is the
    // reverse. Together they show that the target decides.
    fs::create_symlink(dir.path / "elsewhere/x.swf", root / "link-out.swf");
    fs::create_symlink(root / "levels/one.swf", dir.path / "link-in.swf");
    // An empty expectation means refused. That covers a missing file and the folder itself as well
    // as paths that lead outside.
    const struct {
        fs::path chosen;
        std::optional<fs::path> expect;
    } cases[] = {
        {root / "levels/one.swf", root / "levels/one.swf"},
        {root / "top.swf", root / "top.swf"},
        {root / "levels/../top.swf", root / "top.swf"},
        // A sibling whose name begins with the folder's is outside.
        {dir.path / "game-2/other.swf", std::nullopt},
        // Compared part by part, "game/../elsewhere" would start with "game".
        {root / "../elsewhere/x.swf", std::nullopt},
        {root / "link-out.swf", std::nullopt},
        // A link from outside to a file inside resolves inside.
        {dir.path / "link-in.swf", root / "levels/one.swf"},
        {root / "missing.swf", std::nullopt},
        {root, std::nullopt},
    };
    for (const auto& c : cases) {
        // Answers come back resolved, so the expected path is resolved too, which matters if the
        // temporary folder lies behind a link. Refused cases skip this, since canonical throws for
        // a path that doesn't exist.
        const auto expect = c.expect ? std::optional(fs::canonical(*c.expect)) : std::nullopt;
        EXPECT_EQ(chosen_inside(root, c.chosen), expect) << c.chosen;
    }
    // The folder itself given with "..": the same rules.
    EXPECT_EQ(chosen_inside(root / "levels/..", root / "top.swf"), fs::canonical(root / "top.swf"));
}

}  // namespace
}  // namespace pennon_gui::picker::folder_rules_test
