// The menu bar in its GUI test host: what each menu reads on the screen and
// which of its items are enabled, with and without a player, and what the
// items do when xdotool clicks them where tesseract read them.
#include "core/frame/frame_loop.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "desktop/gui/menu_bar/menu_bar.hpp"
#include "desktop/gui/tests/menu_bar/menu_host.hpp"

namespace pennon_gui::menu_bar_xtest {
namespace {

using pennon_core::Letterbox;
using pennon_core::RunState;
using pennon_core::StageQuality;
using pennon_core::StageScaleMode;
using pennon_desktop::PennonEvent;

// One expected menu entry: the words to be read on the screen and whether they should be drawn as
// enabled.
struct Item {
    const char* phrase;
    bool enabled;
};

// Below the row of menu titles.
constexpr int kBelowBar = 26;

// Adds to the menu host the checks and player accessors that the tests below share. The accessors
// go through movie, so open_movie() must come first.
struct MenuBarHost : testing::MenuHost {
    // Opens the menu and checks it from a single reading of the screen: each item's enabled state,
    // then the items' order from top to bottom, then that the absent phrases can't be read. Items
    // not listed are not reported, so a caller may name only part of a menu.
    void expect_menu(const char* title, const std::vector<Item>& items, const std::vector<const char*>& absent = {}) {
        const auto words = open_menu(title);
        std::vector<std::string> order;
        for (const auto& item : items) {
            order.emplace_back(item.phrase);
            EXPECT_EQ(enabled(words, item.phrase, kBelowBar), item.enabled)
                << title << ": " << item.phrase << " in: " << all_text(words);
        }
        // The limit keeps the search below the titles, so a word in the bar can't stand in for a
        // menu item.
        EXPECT_TRUE(in_order(words, order, kBelowBar)) << title << ": " << all_text(words);
        for (const char* phrase : absent) EXPECT_FALSE(find(words, phrase, kBelowBar)) << title << ": " << phrase;
    }
    // The stage settings are reached through the update context, so the value is copied out inside
    // the callback and returned after it.
    StageScaleMode scale_mode() {
        StageScaleMode mode{};
        movie->player().mutate_with_update_context(
            [&](pennon_core::UpdateContext& ctx) { mode = ctx.root.stage_settings.scale_mode; });
        return mode;
    }
    Letterbox letterbox() {
        Letterbox l{};
        movie->player().mutate_with_update_context(
            [&](pennon_core::UpdateContext& ctx) { l = ctx.root.stage_settings.letterbox; });
        return l;
    }
    // Gives a reference to the live state, so each call sees what clicks and ticks have done since
    // the last one.
    RunState& run_state() { return movie->player().frame_loop().run_state; }
    // Ticks of one frame's time each; gives the trace lines they caused.
    std::vector<std::string> run_ticks(int n) {
        // Drops the traces of earlier ticks, so that the result belongs to this call alone. Each
        // tick passes 1000 / 30, about 33.3 ms.
        traces.clear();
        for (int i = 0; i < n; ++i) movie->player().tick(1000.0 / 30.0);
        return traces;
    }
};

TEST_F(MenuBarHost, EachMenuReadsItsItemsAndWithoutAPlayerOnlyThePlayersOnesAreDisabled) {
    frames(2);
    const auto bar_words = read_screen();
    EXPECT_TRUE(in_order(bar_words, {"File"}, -1)) << all_text(bar_words);
    for (const char* title : {"File", "View", "Controls", "Bookmarks", "Debug Tools", "Help"})
        EXPECT_TRUE(find(bar_words, title)) << title << " in: " << all_text(bar_words);

    expect_menu("File", {{"Open File", true},
                         {"Open Folder", true},
                         {"Reload", false},
                         {"Close", false},
                         {"Recents", true},
                         {"Export", false},
                         {"Preferences", true},
                         {"Exit", true}});
    expect_menu("View", {{"Scale Mode", false}, {"Letterbox", false}, {"Full Screen", false}, {"Quality", false}});
    // Resume and Suspend are never expected together: without a player Resume is shown, disabled,
    // and Suspend must be missing.
    expect_menu("Controls", {{"Resume", false}, {"Step Once", false}, {"Volume controls", true}}, {"Suspend"});
    expect_menu("Bookmarks", {{"Add", true}, {"Manage Bookmarks", true}});
    expect_menu("Debug Tools",
                {{"View Stage Info", false},
                 {"View Movie", false},
                 {"Show Known Movies", false},
                 {"Show Domains", false},
                 {"Search Display Objects", false}},
                {"View Root MovieClip"});
    expect_menu("Help", {{"Report a Bug", true}, {"About The Fraymark Engine", true}});

    // A disabled item can't be clicked: the menu stays and nothing is posted.
    open_menu("File");
    // The click lands on the item's text, so the empty event list below shows that the disabled
    // state blocked it, not that it missed.
    click("Reload", kBelowBar);
    EXPECT_TRUE(posted().empty());
    // Volume controls works without a movie.
    open_menu("Controls");
    click("Volume controls", kBelowBar);
    EXPECT_TRUE(dialogs->volume_controls_visible);
}

TEST_F(MenuBarHost, WithAPlayerItsItemsAreEnabled) {
    open_movie();
    expect_menu(
        "File",
        {{"Open File", true}, {"Reload", true}, {"Close", true}, {"Recents", true}, {"Export", true}, {"Exit", true}});
    expect_menu("View", {{"Scale Mode", true}, {"Letterbox", true}, {"Full Screen", true}, {"Quality", true}});
    // Step Once stays disabled while the movie plays; it becomes available once the movie is
    // suspended.
    expect_menu("Controls", {{"Suspend", true}, {"Step Once", false}, {"Volume controls", true}}, {"Resume"});
    expect_menu("Debug Tools", {{"View Stage Info", true},
                                {"View Root MovieClip", true},
                                {"View Movie", true},
                                {"Show Known Movies", true},
                                {"Show Domains", true},
                                {"Search Display Objects", true}});
}

TEST_F(MenuBarHost, RecentsListExistingFilesAndWebEntriesAfterOneFrameOfTheEmptyLabel) {
    // Only this file is created, so deleted.swf in the list below points at nothing. Three bytes
    // are enough for the entry to be listed.
    std::ofstream(dir.path / "kept.swf") << "FWS";
    // Four entries are stored and two should remain: the invalid URL and the missing file are
    // dropped, while the web entry is kept. Keptgame is stored last but expected first, so the
    // menu shows the list in reverse.
    const std::string recents =
        "[[recent]]\nurl = \"https://example.org/webgame.swf\"\nname = \"Webgame\"\n"
        "[[recent]]\nurl = \"invalid:///\"\nname = \"Placeholder\"\n"
        "[[recent]]\nurl = \"file://" +
        (dir.path / "deleted.swf").string() +
        "\"\nname = \"Deleted\"\n"
        "[[recent]]\nurl = \"file://" +
        (dir.path / "kept.swf").string() + "\"\nname = \"Keptgame\"\n";
    write_preferences("", recents);
    open_menu("File");
    hover("Recents", kBelowBar);
    // The hover opens the submenu in a frame of its own: that frame shows the
    // empty label and takes the list at its end.
    bar->shown_recents.reset();
    frame();
    // Waits at most 20 further frames for the list, so a submenu that doesn't open fails at the
    // assertion below instead of hanging the test.
    for (int i = 0; i < 20 && !bar->shown_recents; ++i) frame();
    ASSERT_TRUE(bar->shown_recents);
    ASSERT_EQ(bar->shown_recents->size(), 2u);
    const auto words = read_screen();
    EXPECT_TRUE(in_order(words, {"Keptgame", "Webgame"}, kBelowBar)) << all_text(words);
    EXPECT_FALSE(find(words, "Deleted"));
    EXPECT_FALSE(find(words, "Placeholder"));
    EXPECT_FALSE(find(words, "No recent entries"));

    // A click opens it with the menu bar's own launch options.
    click("Webgame", kBelowBar);
    // The event carries only its kind here; the content and launch options travel through the
    // mailbox, so both are checked.
    const auto events = posted();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, PennonEvent::OpenContent);
    auto request = mailbox->take();
    ASSERT_TRUE(request);
    auto& open = std::get<OpenContent>(*request);
    EXPECT_EQ(open.content.url.href(), "https://example.org/webgame.swf");
    EXPECT_EQ(open.options->title, "menu launch");
    // Closed, the list goes.
    frames(2);
    open_menu("File");
    // Opening File again isn't enough to take a new list; that happens when the Recents submenu
    // itself opens.
    EXPECT_FALSE(bar->shown_recents);
}

TEST_F(MenuBarHost, RecentsWithNothingToListShowTheEmptyLabel) {
    // Both entries are filtered out, so a stored list with nothing usable must look the same as an
    // empty one.
    write_preferences("", "[[recent]]\nurl = \"invalid:///\"\nname = \"Placeholder\"\n[[recent]]\nurl = \"file://" +
                              (dir.path / "deleted.swf").string() + "\"\nname = \"Deleted\"\n");
    open_menu("File");
    hover("Recents", kBelowBar);
    const auto words = read_screen();
    EXPECT_TRUE(find(words, "No recent entries", kBelowBar)) << all_text(words);
    EXPECT_FALSE(find(words, "Deleted"));
}

TEST_F(MenuBarHost, ReloadPostsCloseThenOpenWithTheOptionsTheMovieWasMadeWith) {
    // The record is replaced after opening, so the title "made with" can only have come from
    // current_movie and not from the options of the opened movie or of the menu bar.
    open_movie();
    pennon_player::LaunchOptions made_with;
    made_with.title = "made with";
    bar->current_movie = MenuBar::CurrentMovie{
        *pennon_frontend::ContentDescriptor::new_local(dir.path / "trace.swf", dir.path), made_with};
    open_menu("File");
    click("Reload", kBelowBar);
    const auto events = posted();
    // The order matters: the close must come before the open, or the movie just opened would be
    // the one to be closed.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, PennonEvent::CloseMovie);
    EXPECT_EQ(events[1].kind, PennonEvent::OpenContent);
    auto request = mailbox->take();
    ASSERT_TRUE(request);
    auto& open = std::get<OpenContent>(*request);
    EXPECT_EQ(open.content.url.href(), "file://" + (dir.path / "trace.swf").string());
    EXPECT_EQ(open.content.dir, dir.path);
    EXPECT_EQ(open.options->title, "made with");
    // Reload takes the record with it, which is why the second Reload below has nothing to open
    // and posts the close alone.
    EXPECT_FALSE(bar->current_movie);
    // Reload again with no record only closes.
    open_menu("File");
    click("Reload", kBelowBar);
    const auto again = posted();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].kind, PennonEvent::CloseMovie);
}

TEST_F(MenuBarHost, ViewChangesScaleModeLetterboxAndQuality) {
    open_movie();
    // The starting value is asserted so that NoBorder below is known to be a change made by the
    // click.
    ASSERT_EQ(scale_mode(), StageScaleMode::ShowAll);
    open_menu("View");
    hover("Scale Mode", kBelowBar);
    click("Crop to Fit", kBelowBar);
    EXPECT_EQ(scale_mode(), StageScaleMode::NoBorder);
    // The new scale mode must also leave the player wanting a render, or a movie that is standing
    // still would keep its old picture.
    EXPECT_TRUE(movie->player().needs_render());

    // Full screen only shows unticked; a tick sets on, another off.
    movie->player().set_letterbox(Letterbox::Fullscreen);
    open_menu("View");
    click("Letterbox", kBelowBar);
    EXPECT_EQ(letterbox(), Letterbox::On);
    frames(2);
    // The menu isn't opened again: ticking Letterbox leaves it open, and this click lands on the
    // same item.
    click("Letterbox", kBelowBar);
    EXPECT_EQ(letterbox(), Letterbox::Off);

    // Starts from a quality other than Low, so the click has something to change.
    movie->player().set_quality(StageQuality::High8x8Linear);
    open_menu("View");
    hover("Quality", kBelowBar);
    click("Low", kBelowBar);
    EXPECT_EQ(movie->player().quality(), StageQuality::Low);
}

TEST_F(MenuBarHost, SuspendStepOnceAndResumeRunNoFrameOneFrameThenFramesAgain) {
    open_movie();
    // Shows that this movie does trace while playing; without it, the empty result after Suspend
    // would prove nothing.
    ASSERT_FALSE(run_ticks(2).empty());
    open_menu("Controls");
    click("Suspend", kBelowBar);
    EXPECT_EQ(run_state(), RunState::Paused);
    EXPECT_TRUE(run_ticks(3).empty());

    const auto words = open_menu("Controls");
    EXPECT_TRUE(enabled(words, "Resume", kBelowBar)) << all_text(words);
    EXPECT_TRUE(enabled(words, "Step Once", kBelowBar)) << all_text(words);
    click("Step Once", kBelowBar);
    // The click only requests the step. The frame itself runs in a later tick, so the state is
    // still StepOnce here.
    EXPECT_EQ(run_state(), RunState::StepOnce);
    // Four ticks are given and one trace is expected: one tick runs the frame, the state falls
    // back to Paused, and the others run nothing.
    const auto stepped = run_ticks(4);
    ASSERT_EQ(stepped.size(), 1u) << stepped.size();
    EXPECT_TRUE(stepped[0].starts_with("frame ")) << stepped[0];
    EXPECT_EQ(run_state(), RunState::Paused);

    open_menu("Controls");
    click("Resume", kBelowBar);
    EXPECT_EQ(run_state(), RunState::Playing);
    // Playing again gives one trace for each tick, three for three, so no frames held back during
    // the pause are caught up.
    EXPECT_EQ(run_ticks(3).size(), 3u);
}

TEST_F(MenuBarHost, DebugItemsQueueTheDebugWindowsMessagesInOrder) {
    open_movie();
    // The menu is opened anew for each item, and the order here must match that of want below.
    for (const char* item : {"View Stage Info", "View Root MovieClip", "Show Domains", "Search Display Objects"}) {
        open_menu("Debug Tools");
        click(item, kBelowBar);
    }
    namespace m = pennon_core::debug_message;
    // Only the variant index is compared, which tells the kind of each message and its place in
    // the queue but not its contents.
    std::vector<std::size_t> queued;
    for (const auto& message : debug_ui.queued_messages) queued.push_back(message.index());
    const std::vector<std::size_t> want = {
        pennon_core::Message(m::OpenStageWindow{}).index(), pennon_core::Message(m::OpenRootMovieClipWindow{}).index(),
        pennon_core::Message(m::ShowDomainList{}).index(), pennon_core::Message(m::SearchDisplayObjects{}).index()};
    EXPECT_EQ(queued, want);
}

TEST_F(MenuBarHost, BookmarksDrawTheirNamesAsWrittenAndEachOpensItsOwn) {
    // The third argument holds the bookmarks, after the preferences and the recents. Two entries
    // share a name, so an item identified by its label alone would mix them up.
    write_preferences("", "",
                      "[[bookmark]]\nurl = \"https://example.org/one.swf\"\nname = \"Twin Game\"\n"
                      "[[bookmark]]\nurl = \"invalid:///\"\nname = \"Broken Entry\"\n"
                      "[[bookmark]]\nurl = \"https://example.org/two.swf\"\nname = \"Twin Game\"\n"
                      "[[bookmark]]\nurl = \"https://example.org/three.swf\"\nname = \"Score##Board %s\"\n");
    const auto words = open_menu("Bookmarks");
    EXPECT_TRUE(in_order(words, {"Add", "Manage Bookmarks", "Twin Game", "Twin Game"}, kBelowBar)) << all_text(words);
    // "##" and "%s" are drawn as written.
    EXPECT_TRUE(find(words, "Score##Board %s", kBelowBar)) << all_text(words);
    // The entry with the invalid URL is left out of the menu.
    EXPECT_FALSE(find(words, "Broken Entry"));
    // The second of the twins opens its own URL.
    const auto first = find(words, "Twin Game", kBelowBar);
    ASSERT_TRUE(first);
    // Searching from 2 pixels below the top of the first match skips that row and finds the next
    // one.
    const auto second = find(words, "Twin Game", first->top + 2);
    ASSERT_TRUE(second);
    // Clicks by position, because the phrase alone can't tell the twins apart.
    click_at(second->cx(), second->cy());
    const auto events = posted();
    ASSERT_EQ(events.size(), 1u);
    auto request = mailbox->take();
    ASSERT_TRUE(request);
    EXPECT_EQ(std::get<OpenContent>(*request).content.url.href(), "https://example.org/two.swf");
}

TEST_F(MenuBarHost, PreferencesAddBookmarkAndAboutOpenTheirDialogs) {
    // The backend is saved before the dialog opens, so the value it holds must have been taken
    // from the preferences.
    write_preferences("graphics_backend = \"vulkan\"\n");
    open_menu("File");
    click("Preferences", kBelowBar);
    ASSERT_TRUE(dialogs->preferences_dialog);
    // available_apis is a bit mask; this tests the Vulkan bit alone and leaves the other backends
    // open, as they depend on the machine.
    EXPECT_NE(dialogs->preferences_dialog->held().available_apis & pennon_webgpu::api_bit(pennon_webgpu::Api::Vulkan),
              0u);
    EXPECT_EQ(dialogs->preferences_dialog->held().graphics_backend, pennon_desktop::GraphicsBackend::Vulkan);
    EXPECT_FALSE(dialogs->preferences_dialog->held().locked.graphics_backend);

    // The record alone is enough for the bookmark dialog; no movie is opened in this test.
    bar->current_movie = MenuBar::CurrentMovie{
        *pennon_frontend::ContentDescriptor::new_local(dir.path / "My Game.swf", std::nullopt), {}};
    open_menu("Bookmarks");
    click("Add", kBelowBar);
    ASSERT_TRUE(dialogs->add_bookmark_dialog);
    // The suggested name is the file name with its extension, and its space is kept as written.
    EXPECT_EQ(dialogs->add_bookmark_dialog->name, "My Game.swf");
    // A local movie shows as its path.
    EXPECT_EQ(dialogs->add_bookmark_dialog->url.value().text, (dir.path / "My Game.swf").string());

    open_menu("Help");
    click("About The Fraymark Engine", kBelowBar);
    EXPECT_TRUE(dialogs->about_visible);
}

TEST_F(MenuBarHost, GermanTextsAndNoEnglishOnes) {
    write_preferences("language = \"de-DE\"\n");
    // Tesseract has to read with its German data, or words such as "öffnen" may not be recognised.
    ocr_languages = "deu";
    const auto bar_words = read_screen();
    for (const char* title : {"Datei", "Ansicht", "Steuerung", "Lesezeichen", "Hilfe"})
        EXPECT_TRUE(find(bar_words, title)) << title << " in: " << all_text(bar_words);
    // The menu is found by its title on the screen, so it has to be opened by its German name.
    const auto words = open_menu("Datei");
    EXPECT_TRUE(in_order(words, {"Datei öffnen", "Ordner öffnen", "Neu laden", "Beenden"}, kBelowBar))
        << all_text(words);
    // No lower limit is given, so the bar is searched as well as the open menu: an English title
    // left there fails too.
    for (const char* english : {"Open", "Reload", "Exit", "File"}) EXPECT_FALSE(find(words, english)) << english;
}

}  // namespace
}  // namespace pennon_gui::menu_bar_xtest
