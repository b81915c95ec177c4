// Which recents the Recents submenu lists, and the names Add bookmark proposes.
#include "desktop/gui/menu_bar/recents_filter.hpp"
#include "testlib/files/temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace pennon_gui::recents_filter_test {
namespace {

// Every test entry goes through here. The parse result is dereferenced without a check, so the
// text passed must be a URL that parses; the middle field of the bookmark stays empty.
pennon_desktop::Bookmark entry(const std::string& url, const std::string& name) {
    return {*pennon_url::Url::parse(url), std::nullopt, name};
}

TEST(RecentsFilter, ListsExistingFilesAndWebEntriesNewestFirst) {
    testlib::TempFolder dir("recents");
    // The filter looks at the disk, so both files must exist before it runs; here.swf backs three
    // entries that differ only in the URL's host.
    std::ofstream(dir.path / "here.swf") << "FWS";
    std::ofstream(dir.path / "with space.swf") << "FWS";
    const std::string here = "file://" + (dir.path / "here.swf").string();
    const pennon_desktop::BookmarkList stored{
        entry("https://example.org/game.swf", "web"),
        entry("invalid:///", "placeholder"),
        entry("file://" + (dir.path / "gone.swf").string(), "gone"),
        entry("file://elsewhere.example" + (dir.path / "here.swf").string(), "other host"),
        entry("file://localhost" + (dir.path / "here.swf").string(), "localhost"),
        entry("file://" + dir.path.string() + "/with%20space.swf", "escaped"),
        entry("file://" + dir.path.string(), "a folder"),
        entry(here, "here"),
    };
    // Eight entries go in and five come out, last stored first. The placeholder, the missing file
    // and the file on another host drop out, while a folder passes because it exists.
    std::vector<std::string> names;
    for (const auto& e : shown_recents_of(stored)) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"here", "a folder", "escaped", "localhost", "web"}));
    // stored[2] is the missing file, so neither entry qualifies and the list is empty.
    EXPECT_TRUE(shown_recents_of({entry("invalid:///", "p"), stored[2]}).empty());
}

TEST(RecentsFilter, AddBookmarkProposesTheLastSegmentDecoded) {
    const struct {
        const char* url;
        const char* name;
    } cases[] = {
        {"file:///games/My%20Game.swf", "My Game.swf"},
        {"https://example.org/games/", ""},
        {"data:application/x-shockwave-flash,abc", "data:application/x-shockwave-flash,abc"},
        {"https://example.org/%FF%FE.swf", "%FF%FE.swf"},
        {"https://example.org/a+b%2.swf", "a+b%2.swf"},
    };
    // The name is the percent-decoded last path segment: a trailing slash gives an empty name and
    // a data URL is kept whole. Bytes that are not UTF-8 (%FF%FE) and the incomplete escape %2.
    // stay as written, and a plus does not become a space.
    for (const auto& c : cases) EXPECT_EQ(proposed_bookmark_name(*pennon_url::Url::parse(c.url)), c.name) << c.url;
}

}  // namespace
}  // namespace pennon_gui::recents_filter_test
