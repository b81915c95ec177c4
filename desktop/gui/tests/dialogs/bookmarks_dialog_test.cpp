// The bookmark dialogs over a real "bookmarks.toml": every change edits one
// key or one table and leaves the rest of the text byte for byte; the table
// and its actions in headless GUI frames.
#include "desktop/gui/dialogs/bookmarks_dialog.hpp"
#include "desktop/gui/dialogs/bookmark_add_dialog.hpp"
#include "desktop/gui/dialogs/bookmark_edits.hpp"
#include "desktop/gui/tests/dialogs/container_rig.hpp"
#include "desktop/gui/tests/dialogs/dialog_test_support.hpp"
#include "desktop/gui/tests/dialogs/widget_scan.hpp"
#include "testlib/files/temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace pennon_gui::bookmarks_dialog_test {
namespace {

namespace fs = std::filesystem;
using pennon_frontend::ContentDescriptor;
using testing::DialogTexts;
using testing::GuiFrames;

// Three tables, so list indices match table order: A is 0, the entry whose URL does not parse is
// 1, B is 2. The comments, the `version` key and the `tags` array are there so that an edit which
// rewrites more than its own key shows up in a comparison of the whole file.
constexpr std::string_view kStored = R"(# Kept by hand: these lines and keys must survive every edit.
version = 3

[[bookmark]]
url = "https://example.org/a.swf"   # the first
name = "A"
tags = ["x", "y"]

[[bookmark]]
url = "not a url"
name = "broken"

[[bookmark]]
url = "file:///games/b/game.swf"
dir = "/games/b"
name = "B"
# after B
)";

// The parse result is dereferenced unchecked, so pass only text that is a valid URL. The content
// has no folder, which is what makes a commit or save leave `dir` out.
ContentDescriptor web(std::string_view url) { return ContentDescriptor{*pennon_url::Url::parse(url), std::nullopt}; }

// Builds an expected file from the stored one by changing the first match only, so `from` must be
// long enough to be unique. If it is absent, a failure is recorded and the text comes back
// unchanged, which lets the test run on to its own comparison.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// One temporary config folder with a preferences object loaded from it. The dialogs made here
// share that object and the mailbox, so a test can check the disk with file(), memory with list(),
// and what a new load makes of the disk with reread().
struct BookmarkRig {
    testlib::TempFolder config{"bookmarks"};
    std::shared_ptr<pennon_desktop::EventQueue> queue = std::make_shared<pennon_desktop::EventQueue>();
    std::shared_ptr<MenuMailbox> mailbox = std::make_shared<MenuMailbox>();
    std::shared_ptr<const pennon_desktop::GlobalPreferences> preferences;

    explicit BookmarkRig(std::string_view stored = kStored) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the preferences load it. Binary mode keeps the line ends as given, which the exact
        // comparisons rely on.
        std::ofstream(config.path / "bookmarks.toml", std::ios::binary) << stored;
        preferences = testing::load_preferences(config.path);
    }
    std::string file() const { return testlib::read_file(config.path / "bookmarks.toml"); }
    BookmarksDialog manager() {
        return BookmarksDialog(preferences, MenuPoster(pennon_desktop::EventLoopProxy(queue), mailbox), std::nullopt);
    }
    pennon_desktop::BookmarkList list() const {
        pennon_desktop::BookmarkList out;
        // Copies the list inside the callback, so the result stays usable and unchanged after
        // later edits.
        preferences->with_bookmarks([&](const auto& l) { out = l; });
        return out;
    }
    // The list as a fresh start reads it from the file.
    pennon_desktop::BookmarkList reread() const {
        // A second preferences object is loaded, so an edit that reached memory but not the file
        // is missing here while list() still has it.
        auto again = testing::load_preferences(config.path);
        pennon_desktop::BookmarkList out;
        again->with_bookmarks([&](const auto& l) { out = l; });
        return out;
    }
};

TEST(BookmarkEdits, RenameAndRelocateChangeOnlyTheirKeys) {
    BookmarkRig rig;
    auto dialog = rig.manager();
    dialog.select(0);
    ASSERT_TRUE(dialog.selection());
    EXPECT_EQ(dialog.selection()->name, "A");
    EXPECT_EQ(dialog.selection()->url.value().text, "https://example.org/a.swf");

    // The edit buffer changes first; commit_name() then carries it to the list and the file. The
    // quotes in the name check escaping: Renamed "A" has to be stored as "Renamed \"A\"".
    dialog.selection_for_edit()->name = "Renamed \"A\"";
    dialog.commit_name();
    std::string expected = replaced(std::string(kStored), "name = \"A\"", "name = \"Renamed \\\"A\\\"\"");
    EXPECT_EQ(rig.file(), expected);
    EXPECT_EQ(rig.list()[0].name, "Renamed \"A\"");

    // A local folder for a web entry: `dir` goes after its last key.
    dialog.commit_location(ContentDescriptor{*pennon_url::Url::parse("file:///srv/c/c.swf"), fs::path("/srv/c")});
    // `expected` builds on the rename, so this comparison also proves that the second edit kept
    // the first. Only the quoted value is swapped: the spaces and the "# the first" comment behind
    // it must stay.
    expected = replaced(expected, "url = \"https://example.org/a.swf\"", "url = \"file:///srv/c/c.swf\"");
    expected = replaced(expected, "tags = [\"x\", \"y\"]\n", "tags = [\"x\", \"y\"]\ndir = \"/srv/c\"\n");
    EXPECT_EQ(rig.file(), expected);
    EXPECT_EQ(rig.list()[0].dir, "/srv/c");

    // Committing the same values again writes the same text: the file is left alone.
    const auto before = fs::last_write_time(rig.config.path / "bookmarks.toml");
    // Moves the file's time back an hour, so that a rewrite would show even where the file
    // system's timestamps are coarse.
    fs::last_write_time(rig.config.path / "bookmarks.toml", before - std::chrono::hours(1));
    dialog.commit_location(ContentDescriptor{*pennon_url::Url::parse("file:///srv/c/c.swf"), fs::path("/srv/c")});
    EXPECT_EQ(fs::last_write_time(rig.config.path / "bookmarks.toml"), before - std::chrono::hours(1));
}

TEST(BookmarkEdits, RelocatingToContentWithoutAFolderDropsTheOldDir) {
    BookmarkRig rig;
    auto dialog = rig.manager();
    dialog.select(2);
    ASSERT_EQ(dialog.selection()->index, 2u);
    dialog.commit_location(web("https://example.com/web.swf"));
    // The `url` and `dir` lines are neighbours in B's table, so one replacement covers both the
    // new value and the line that goes.
    std::string expected = replaced(std::string(kStored), "url = \"file:///games/b/game.swf\"\ndir = \"/games/b\"\n",
                                    "url = \"https://example.com/web.swf\"\n");
    EXPECT_EQ(rig.file(), expected);
    EXPECT_FALSE(rig.list()[2].dir);
    // After a restart the web bookmark has no local root either.
    const auto again = rig.reread();
    // The entry with the unparsable URL still counts, hence three.
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[2].url.href(), "https://example.com/web.swf");
    EXPECT_FALSE(again[2].dir);
}

TEST(BookmarkEdits, RemovingKeepsThePlaceholderInPlaceAndClearsTheSelection) {
    BookmarkRig rig;
    auto dialog = rig.manager();
    dialog.select(0);
    // A is selected but B is removed: the selection is dropped all the same, and the false result
    // goes with a dialog that starts nothing.
    EXPECT_FALSE(dialog.apply(BookmarksDialog::RemoveAction{2}));
    EXPECT_FALSE(dialog.selection());
    // The leading line break in the pattern is the blank line before B's table and is put back.
    // Only the table's four lines go; "# after B" stays, although it stood below them.
    const std::string expected = replaced(std::string(kStored),
                                          "\n[[bookmark]]\nurl = \"file:///games/b/game.swf\"\ndir = \"/games/b\"\n"
                                          "name = \"B\"\n",
                                          "\n");
    EXPECT_EQ(rig.file(), expected);
    const auto list = rig.list();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].url.href(), "invalid:///");
    EXPECT_EQ(rig.reread().size(), 2u);

    // The entry behind the placeholder keeps its position: A is still table 0.
    dialog.select(0);
    // Commits A's unchanged name. Had the removal shifted the mapping from list entry to table,
    // "A" would land in another table and the text would differ.
    dialog.commit_name();
    EXPECT_EQ(rig.file(), expected);
}

TEST(BookmarkAdd, StartsFromThePlayingMovieAndSavesKeysInOrder) {
    BookmarkRig rig;
    struct Case {
        std::optional<ContentDescriptor> playing;
        std::string name, text;
    };
    // The suggested name is the URL's last path segment, decoded: "Game%20One.swf" gives "Game
    // One.swf". A URL ending in "/" gives no name, and "%FF" stays escaped, as that byte alone is
    // not valid UTF-8. A file URL is shown as a plain path.
    const Case cases[] = {
        {ContentDescriptor{*pennon_url::Url::parse("file:///games/Game%20One.swf"), std::nullopt}, "Game One.swf",
         "/games/Game One.swf"},
        {web("https://example.org/"), "", "https://example.org/"},
        {web("https://example.org/%FF.swf"), "%FF.swf", "https://example.org/%FF.swf"},
        {std::nullopt, "", ""},
    };
    for (const auto& c : cases) {
        BookmarkAddDialog add(rig.preferences, c.playing, std::nullopt);
        EXPECT_EQ(add.name, c.name);
        EXPECT_EQ(add.url.value().text, c.text);
        // Holds for these cases because those with a name also have a URL; the checks below take
        // the two apart.
        EXPECT_EQ(add.can_save(), !c.name.empty());
    }

    BookmarkAddDialog add(rig.preferences, std::nullopt, std::nullopt);
    EXPECT_FALSE(add.can_save());
    // Still not savable, as there is no URL. Once one is set the same two spaces are accepted, so
    // a name is only tested for being empty, not for being blank.
    add.name = "  ";
    EXPECT_FALSE(add.can_save());
    add.url = PathOrUrlField(ContentDescriptor{*pennon_url::Url::parse("file:///games/d/d.swf"), fs::path("/games/d")},
                             std::string(), {});
    ASSERT_TRUE(add.can_save());
    add.save();
    // The new table goes straight after B's last key, with no blank line and ahead of the trailing
    // comment. Its keys come in the order `url`, `dir`, `name`.
    EXPECT_EQ(rig.file(), replaced(std::string(kStored), "# after B\n",
                                   "[[bookmark]]\nurl = \"file:///games/d/d.swf\"\ndir = \"/games/d\"\n"
                                   "name = \"  \"\n# after B\n"));
    ASSERT_EQ(rig.list().size(), 4u);
    EXPECT_EQ(rig.reread()[3].name, "  ");
}

TEST(BookmarkEdits, AFailedWriteKeepsTheChangeInMemory) {
    BookmarkRig rig;
    auto dialog = rig.manager();
    // A directory under the file's name makes the write fail, even for a user whom permission bits
    // would not stop. It is swapped in after the preferences have loaded, so the list is already
    // in memory.
    fs::remove(rig.config.path / "bookmarks.toml");
    fs::create_directory(rig.config.path / "bookmarks.toml");
    dialog.select(0);
    dialog.selection_for_edit()->name = "Kept";
    dialog.commit_name();
    EXPECT_EQ(rig.list()[0].name, "Kept");
    EXPECT_TRUE(fs::is_directory(rig.config.path / "bookmarks.toml"));
}

// The window: clicks on the table's rows, the lower panel's editing, and the
// double click that starts a bookmark.
struct ManagerFrames {
    BookmarkRig rig;
    GuiFrames frames;
    DialogTexts texts;
    // Built from `rig`, which therefore has to be declared before it.
    BookmarksDialog dialog = rig.manager();
    bool open = true;

    explicit ManagerFrames(std::string_view language = "en-US", std::string_view stored = kStored)
        : rig(stored), texts(language) {
        frame();
        frame();
    }
    // Like the container: a dialog that asked to close is drawn no more.
    void draw() {
        // Once show() returns false, `open` stays false and later frames draw nothing, so a test
        // can read it after any number of frames.
        if (open) open = dialog.show(texts.ui());
    }
    void frame() {
        frames.frame({}, [&] { draw(); });
    }
    // The centre of the table's n-th drawn row (0: the first below the header).
    ImVec2 row(int n) const {
        // Adds up the layout from the top: title bar, window padding, a fixed 20 pixels, then n
        // and a half rows. Row 1 is thus aimed at 1.5 row heights below that offset. A change to
        // the dialog's layout above the table has to be followed here, or clicks land on the wrong
        // row.
        const ImRect window = testing::dialog_rect("bookmarks-dialog");
        const ImGuiStyle& style = ImGui::GetStyle();
        const float title = ImGui::GetFontSize() + 2 * style.FramePadding.y;
        const float row_height =
            std::max(ImGui::GetTextLineHeight(), ImGui::GetFrameHeight()) + 2 * style.CellPadding.y;
        return ImVec2(window.Min.x + 60, window.Min.y + title + style.WindowPadding.y + 20 + row_height * (n + 0.5f));
    }
    // Passes draw(), the contents of a frame, and not frame(), which would run a frame of its own.
    void click(ImVec2 at) {
        testing::click_at(frames, at, [&] { draw(); });
    }
};

TEST(BookmarksWindow, ClickingARowSelectsItAndADoubleClickStartsIt) {
    ManagerFrames m;
    EXPECT_EQ(testing::window_caption("bookmarks-dialog"), "Manage Bookmarks");
    const ImRect window = testing::dialog_rect("bookmarks-dialog");
    // 600 wide and centred on 400, the window spans x from 100 to 700.
    EXPECT_FLOAT_EQ(window.GetWidth(), 600.0f);
    EXPECT_FLOAT_EQ(window.GetHeight(), 400.0f);
    EXPECT_FLOAT_EQ(window.GetCenter().x, 400.0f);

    // The placeholder draws no row: the second row is B, the list's third entry.
    m.click(m.row(1));
    ASSERT_TRUE(m.dialog.selection());
    EXPECT_EQ(m.dialog.selection()->index, 2u);
    EXPECT_EQ(m.dialog.selection()->url.value().text, "/games/b/game.swf");
    m.click(m.row(0));
    EXPECT_EQ(m.dialog.selection()->index, 0u);
    EXPECT_TRUE(m.open);
    EXPECT_FALSE(m.rig.mailbox->take());

    // The second click of a double click asks for A with fresh launch options.
    const ImVec2 at = m.row(0);
    // The click on row 0 above was the first half of the double click, so one more press at the
    // same point completes it. Another click in between would break the pair.
    m.frames.glue->on_event(testing::mouse(SDL_MOUSEBUTTONDOWN, static_cast<int>(at.x), static_cast<int>(at.y)));
    m.frame();
    m.frames.glue->on_event(testing::mouse(SDL_MOUSEBUTTONUP, static_cast<int>(at.x), static_cast<int>(at.y)));
    m.frame();
    EXPECT_FALSE(m.open);
    auto request = m.rig.mailbox->take();
    ASSERT_TRUE(request);
    auto* open = std::get_if<OpenContent>(&*request);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->content.url.href(), "https://example.org/a.swf");
    EXPECT_FALSE(open->content.dir);
    ASSERT_TRUE(open->options);
    // take() empties the mailbox, so this shows that the double click posted a single request.
    EXPECT_FALSE(m.rig.mailbox->take());
    // Nothing was written by looking.
    EXPECT_EQ(m.rig.file(), kStored);
}

// The lower panel as a user edits it: the name is written when the field
// loses focus, the location at every keystroke that gives a usable URL.
TEST(BookmarksWindow, ThePanelWritesTheNameOnFocusLossAndEachUsableLocation) {
    ManagerFrames m;
    m.click(m.row(0));
    ASSERT_TRUE(m.dialog.selection());
    const ImRect window = testing::dialog_rect("bookmarks-dialog");
    testing::WidgetScan scan{m.frames, [&] { m.draw(); }};
    // The panel's rows: the name field, then the location field and its buttons.
    const auto found = scan.items(testing::ScreenRect{ImVec2(window.Min.x, m.row(0).y + 200), window.Max}, 20, 5);
    ASSERT_GE(found.size(), 4u);
    const ImVec2 name_field = found[0].centre(), location_field = found[1].centre();
    // Checks that the second item lies on a lower line than the first; otherwise the indices would
    // not mean the name and the location.
    ASSERT_LT(name_field.y + 5, location_field.y);
    const ImVec2 blank(window.Min.x + 20, window.Max.y - 20);

    // SDL's text buffer holds 32 bytes with the terminator, which the zeroed event supplies, so
    // pass at most 31 bytes at a time.
    auto type = [&](const std::string& text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::copy(text.begin(), text.end(), e.text.text);
        m.frames.glue->on_event(e);
        m.frame();
    };
    auto select_all = [&] {
        SDL_Event down = testing::key_down(SDLK_a, KMOD_CTRL);
        // The scancode is set too, because without SDL's video the key map is empty.
        down.key.keysym.scancode = SDL_SCANCODE_A;
        m.frames.glue->on_event(down);
        m.frame();
        // Both let go: typed text is taken again.
        SDL_Event up = down;
        up.type = SDL_KEYUP;
        up.key.keysym.mod = KMOD_NONE;
        m.frames.glue->on_event(up);
        m.frame();
    };

    scan.click(name_field);
    select_all();
    type("Renamed");
    // Typing has changed the dialog's buffer only.
    EXPECT_EQ(m.rig.file(), kStored);
    scan.click(blank);
    EXPECT_EQ(m.rig.file(), replaced(std::string(kStored), "name = \"A\"", "name = \"Renamed\""));

    const std::string named = m.rig.file();
    scan.click(location_field);
    select_all();
    std::vector<std::string> seen;
    for (char c : std::string("https://x.org/n.swf")) {
        type(std::string(1, c));
        if (seen.empty() || seen.back() != m.rig.file()) seen.push_back(m.rig.file());
    }
    // Nothing is written until the text parses ("https://x"), then every keystroke is.
    EXPECT_EQ(seen.front(), named);
    ASSERT_GE(seen.size(), 3u);
    // Entry 0 is the text before any write, so entry 1 is the first write. The URL is stored
    // normalised, hence the added slash.
    EXPECT_NE(seen[1].find("url = \"https://x/\"   # the first"), std::string::npos) << seen[1];
    EXPECT_EQ(m.rig.file(), replaced(named, "https://example.org/a.swf", "https://x.org/n.swf"));
    EXPECT_EQ(m.rig.list()[0].url.href(), "https://x.org/n.swf");
    EXPECT_TRUE(m.open);
}

TEST(BookmarksWindow, TheRowMenuRemovesItsBookmarkOrStartsIt) {
    ManagerFrames m;
    m.click(m.row(0));
    ASSERT_TRUE(m.dialog.selection());
    testing::WidgetScan scan{m.frames, [&] { m.draw(); }};
    // A secondary click on B's row opens its menu at the pointer: Start, then Remove.
    auto menu_of = [&](ImVec2 at) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e = testing::mouse(type, static_cast<int>(at.x), static_cast<int>(at.y));
            e.button.button = SDL_BUTTON_RIGHT;
            m.frames.glue->on_event(e);
            m.frame();
        }
        // A popup finds its place in the frame after the click, so one more is drawn before
        // scanning.
        m.frame();
        return scan.items(testing::ScreenRect{at, ImVec2(at.x + 160, at.y + 90)}, 8, 4);
    };
    auto items = menu_of(m.row(1));
    ASSERT_EQ(items.size(), 2u);
    scan.click(items[1].centre());
    // A was the selected row, yet removing B clears the selection here as well.
    EXPECT_FALSE(m.dialog.selection());
    EXPECT_TRUE(m.open);
    ASSERT_EQ(m.rig.list().size(), 2u);
    EXPECT_EQ(m.rig.list()[1].url.href(), "invalid:///");
    EXPECT_EQ(m.rig.file().find("games/b"), std::string::npos) << m.rig.file();

    items = menu_of(m.row(0));
    ASSERT_EQ(items.size(), 2u);
    scan.click(items[0].centre());
    EXPECT_FALSE(m.open);
    auto request = m.rig.mailbox->take();
    ASSERT_TRUE(request);
    EXPECT_EQ(std::get<OpenContent>(*request).content.url.href(), "https://example.org/a.swf");
}

TEST(BookmarksWindow, OnlyPlaceholdersShowNoTableInGerman) {
    // Both tables become placeholders: one has a URL that does not parse, the other has none.
    ManagerFrames m("de-DE", "[[bookmark]]\nurl = \"nope\"\n\n[[bookmark]]\nname = \"none\"\n");
    EXPECT_EQ(testing::window_caption("bookmarks-dialog"), "Lesezeichen verwalten");
    // A click where a row would be selects nothing.
    m.click(m.row(0));
    EXPECT_FALSE(m.dialog.selection());
    EXPECT_TRUE(m.open);

    // A second rig draws the same dialog, since this one logs the texts. It needs the language
    // copied over to look them up in German.
    testing::WindowTextRig shown;
    shown.language = m.texts.language;
    auto draw = [&](const DialogUi& ui) { (void)m.dialog.show(ui); };
    shown.frame(draw);
    shown.frame(draw);
    EXPECT_TRUE(shown.drew("Derzeit gibt es keine Lesezeichen")) << shown.drawn;
    EXPECT_TRUE(shown.drew("Nichts ausgewählt")) << shown.drawn;
    // The search is case sensitive and covers the whole window, so neither a table header nor a
    // panel label may contain this word.
    EXPECT_FALSE(shown.drew("Name")) << shown.drawn;
}

TEST(BookmarksWindow, TheAddWindowSavesOnlyWhenItCan) {
    BookmarkRig rig;
    GuiFrames frames;
    DialogTexts texts;
    BookmarkAddDialog add(rig.preferences, web("https://example.org/z.swf"), std::nullopt);
    bool open = true;
    auto draw = [&] {
        if (open) open = add.show(texts.ui());
    };
    frames.frame({}, draw);
    frames.frame({}, draw);
    EXPECT_EQ(testing::window_caption("bookmark-dialog-add"), "Add Bookmark");
    // Save is the last button at the bottom right of the window.
    const ImRect window = testing::dialog_rect("bookmark-dialog-add");
    const ImGuiStyle& style = ImGui::GetStyle();
    // Aims a few pixels inside the padded corner, so the button is hit without knowing its size or
    // label.
    const ImVec2 save(window.Max.x - style.WindowPadding.x - 8, window.Max.y - style.WindowPadding.y - 6);

    // The name came prefilled from the URL as "z.swf"; without it the click on Save must neither
    // close the window nor write.
    add.name.clear();
    testing::click_at(frames, save, draw);
    EXPECT_TRUE(open);
    EXPECT_EQ(rig.file(), kStored);

    add.name = "Zed";
    testing::click_at(frames, save, draw);
    EXPECT_FALSE(open);
    // The new table follows the last one's keys; the comment after them stays last.
    EXPECT_EQ(rig.file(), replaced(std::string(kStored), "# after B\n",
                                   "[[bookmark]]\nurl = \"https://example.org/z.swf\"\nname = \"Zed\"\n# after B\n"));
}

}  // namespace
}  // namespace pennon_gui::bookmarks_dialog_test
