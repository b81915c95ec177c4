// The right-click menu in headless GUI frames: its rows, what each click
// posts, how it closes, where it stands, and that captions are drawn as
// written; then its owner's close contract with a real player.
#include "desktop/gui/context_menu/context_menu.hpp"
#include "core/input/input_intake.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/player.hpp"
#include "desktop/gui/root/pennon_gui.hpp"
#include "desktop/gui/tests/gui_frames.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <vector>

namespace pennon_gui::context_menu_test {
namespace {

using pennon_core::ContextMenuItem;
using pennon_core::MouseButton;
using pennon_desktop::EventLoopProxy;
using pennon_desktop::EventQueue;
using pennon_desktop::LanguageIdentifier;
using pennon_desktop::PennonEvent;
using pennon_desktop::UserEvent;
using testing::GuiFrames;

// Escape by scancode too: without a video subsystem SDL maps no keycode to one.
SDL_Event key_down(SDL_Keycode key, std::uint16_t mod = KMOD_NONE) {
    SDL_Event e = testing::key_down(key, mod);
    if (key == SDLK_ESCAPE) e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    return e;
}

namespace pe = pennon_core::player_event;

// Only the caption is required. The defaults give an enabled, unticked row with no separator, so a
// call spells out just what differs: menu_item("Ticked", false, false, true) is a disabled item
// that is ticked.
ContextMenuItem menu_item(std::string caption, bool enabled = true, bool separator = false, bool checked = false) {
    return {std::move(caption), enabled, separator, checked};
}

SDL_Event pointer_event(Uint32 type, float x, float y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = static_cast<Sint32>(x);
        e.motion.y = static_cast<Sint32>(y);
    } else {
        e.button.button = button;
        e.button.x = static_cast<Sint32>(x);
        e.button.y = static_cast<Sint32>(y);
    }
    return e;
}

SDL_Event key_up(SDL_Keycode key) {
    // Built from key_down so that Escape keeps its scancode; a release without it would not match
    // the press.
    SDL_Event e = key_down(key);
    e.type = SDL_KEYUP;
    return e;
}

// A menu opened by a right press at a point, drawn frame by frame.
struct MenuRig {
    GuiFrames frames;
    std::shared_ptr<EventQueue> queue = std::make_shared<EventQueue>();
    ContextMenu menu;
    ContextMenuFlags flags;
    // Holds what show() last returned. Once it is false the menu is not shown again, so later
    // frames run without it.
    bool open = true;

    // Runs two frames, one with the right button down and one with it released, so the rows are
    // already laid out when a test starts. The MouseUp point (1, 2) differs from x and y on
    // purpose of no test: where the menu stands follows the pointer events sent here.
    explicit MenuRig(std::vector<ContextMenuItem> items, float x = 100, float y = 80)
        : menu(std::move(items), pe::MouseUp{1, 2, MouseButton::Right}) {
        // The press that opens it reaches the GUI too, in the menu's first frame.
        send(pointer_event(SDL_MOUSEMOTION, x, y));
        send(pointer_event(SDL_MOUSEBUTTONDOWN, x, y, SDL_BUTTON_RIGHT));
        frame();
        send(pointer_event(SDL_MOUSEBUTTONUP, x, y, SDL_BUTTON_RIGHT));
        frame();
    }
    void send(const SDL_Event& e) { frames.glue->on_event(e); }
    // One frame with the menu, while it is open; `after` runs in the frame after it.
    const ImDrawData& frame(const std::function<void()>& after = {}) {
        return frames.frame({}, [&] {
            // `after` is called in the same frame, once show() has returned, so it sees the key
            // state as the menu left it. The Escape test relies on this order.
            if (open) open = menu.show(LanguageIdentifier{}, frames.context, EventLoopProxy(queue), flags);
            if (after) after();
        });
    }
    // The rows that are not separators.
    std::vector<ShownMenuRow> rows() const {
        // Leaving out separators makes an index count clickable rows only. With rows "rrrr-r",
        // index 4 is the last row, although it stands at 5 in shown_rows().
        std::vector<ShownMenuRow> out;
        for (const auto& r : menu.shown_rows())
            if (!r.separator) out.push_back(r);
        return out;
    }
    void click_row(std::size_t n) {
        // A copy, because the frames below draw the menu again. The row must have been laid out by
        // an earlier frame, and at() throws if there is no such row. Move, press and release each
        // get a frame of their own, so the row is hovered before it is pressed.
        const ShownMenuRow r = rows().at(n);
        const float x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        send(pointer_event(SDL_MOUSEMOTION, x, y));
        frame();
        send(pointer_event(SDL_MOUSEBUTTONDOWN, x, y));
        frame();
        send(pointer_event(SDL_MOUSEBUTTONUP, x, y));
        frame();
    }
    // Empties the queue as it reads, so a second call returns only what was posted since the
    // first.
    std::vector<std::pair<PennonEvent, std::uint64_t>> posted() {
        std::vector<std::pair<PennonEvent, std::uint64_t>> out;
        while (auto e = queue->try_take_event()) out.emplace_back(e->kind, e->value);
        return out;
    }
};

// The rows top to bottom: 'r' a row, '-' a separator.
std::string row_kinds(const ContextMenu& menu) {
    std::string out;
    for (const auto& r : menu.shown_rows()) out += r.separator ? '-' : 'r';
    return out;
}

TEST(ContextMenu, SeparatorsStandBetweenGroupsAndNeverOnTop) {
    struct Case {
        const char* name;
        std::vector<ContextMenuItem> items;
        bool fullscreen;
        const char* rows;
    };
    // Four rows of the menu's own always follow the player's items. A separator asked for by the
    // first item is not drawn, as nothing stands above it: the one dash in "r-rrrr" divides that
    // item from the four. Full screen adds a fifth row behind a separator.
    const std::vector<Case> cases = {
        {"no player items", {}, false, "rrrr"},
        {"a separator on the first item", {menu_item("a", true, true)}, false, "r-rrrr"},
        {"a separator on the second item", {menu_item("a"), menu_item("b", true, true)}, false, "r-r-rrrr"},
        {"full screen", {}, true, "rrrr-r"},
    };
    for (const auto& c : cases) {
        MenuRig rig(c.items);
        rig.flags.fullscreen = c.fullscreen;
        // The rig drew its first frames with default flags, so one more is needed before the rows
        // reflect the flags set above.
        rig.frame();
        EXPECT_EQ(row_kinds(rig.menu), c.rows) << c.name;
        EXPECT_TRUE(rig.open) << c.name;
    }
}

TEST(ContextMenu, EachRowPostsItsRequestAndClosesTheMenu) {
    struct Case {
        const char* name;
        std::vector<ContextMenuItem> items;
        ContextMenuFlags flags;
        // Counts clickable rows from the top, the player's items first. Softer edges is built-in
        // row 2, but one player item above it makes it row 3.
        std::size_t row;
        std::vector<std::pair<PennonEvent, std::uint64_t>> posted;
        // Expected item_chosen(): true for a click on one of the player's items, false for the
        // menu's own rows, though both close the menu.
        bool chosen;
    };
    // A player item posts its index, which is what tells two equal captions apart. A switch posts
    // the state it should change to: smooth motion that is on posts 0, lower resolution that is
    // off posts 1.
    const std::vector<Case> cases = {
        {"the second of two same captions",
         {menu_item("Same"), menu_item("Same")},
         {},
         1,
         {{PennonEvent::RunContextMenuItem, 1}},
         true},
        {"the first of two same captions",
         {menu_item("Same"), menu_item("Same")},
         {},
         0,
         {{PennonEvent::RunContextMenuItem, 0}},
         true},
        {"a checked item that is disabled",
         {menu_item("Off"), menu_item("Ticked", false, false, true)},
         {},
         1,
         {{PennonEvent::RunContextMenuItem, 1}},
         true},
        {"smooth motion while on", {}, {false, true, false, false}, 0, {{PennonEvent::SetSmoothMotion, 0}}, false},
        {"lower resolution while off", {}, {}, 1, {{PennonEvent::SetLowerResolution, 1}}, false},
        {"softer edges while on",
         {menu_item("x")},
         {false, false, false, true},
         3,
         {{PennonEvent::SetSofterEdges, 0}},
         false},
        {"report a problem", {}, {}, 3, {{PennonEvent::ReportProblem, 0}}, false},
        {"exit full screen", {}, {true, false, false, false}, 4, {{PennonEvent::ExitFullScreen, 0}}, false},
    };
    for (const auto& c : cases) {
        MenuRig rig(c.items);
        rig.flags = c.flags;
        rig.frame();
        rig.click_row(c.row);
        EXPECT_EQ(rig.posted(), c.posted) << c.name;
        EXPECT_FALSE(rig.open) << c.name;
        EXPECT_EQ(rig.menu.item_chosen(), c.chosen) << c.name;
    }
}

TEST(ContextMenu, ADisabledUncheckedItemTakesNoClick) {
    MenuRig rig({menu_item("Off", false)});
    // The click neither posts nor closes. Being disabled is not enough for that: the disabled but
    // ticked item in the test above does take its click.
    rig.click_row(0);
    EXPECT_TRUE(rig.posted().empty());
    EXPECT_TRUE(rig.open);
    EXPECT_FALSE(rig.menu.item_chosen());
}

TEST(ContextMenu, EscapeClosesAndIsTakenUnlessAClickClosedTheMenuFirst) {
    const int escape = SDL_SCANCODE_ESCAPE;
    {
        MenuRig rig({menu_item("a")});
        rig.send(key_down(SDLK_ESCAPE));
        rig.send(key_up(SDLK_ESCAPE));  // a quick tap within one frame
        // Starts as the opposite of what is expected, so the check also fails if the callback
        // never runs. The last block starts from false for the same reason.
        bool seen_after = true;
        rig.frame([&] { seen_after = ImGui::IsKeyPressed(escape, false); });
        EXPECT_FALSE(rig.open);
        EXPECT_FALSE(seen_after);
        EXPECT_TRUE(rig.posted().empty());
    }
    {
        MenuRig rig({menu_item("a")});
        // Escape with Shift held is not the closing key, so the menu stays.
        rig.send(key_down(SDLK_ESCAPE, KMOD_LSHIFT));
        rig.frame();
        EXPECT_TRUE(rig.open);
    }
    {
        MenuRig rig({menu_item("a")});
        const ShownMenuRow r = rig.rows().at(0);
        const float x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        rig.send(pointer_event(SDL_MOUSEMOTION, x, y));
        rig.send(pointer_event(SDL_MOUSEBUTTONDOWN, x, y));
        rig.frame();
        // The release and Escape arrive in the same frame. The click closes the menu and posts its
        // item, and the Escape press is left for whatever reads keys later in that frame.
        rig.send(pointer_event(SDL_MOUSEBUTTONUP, x, y));
        rig.send(key_down(SDLK_ESCAPE));
        bool seen_after = false;
        rig.frame([&] { seen_after = ImGui::IsKeyPressed(escape, false); });
        EXPECT_FALSE(rig.open);
        EXPECT_TRUE(seen_after);
        EXPECT_EQ(rig.posted(),
                  (std::vector<std::pair<PennonEvent, std::uint64_t>>{{PennonEvent::RunContextMenuItem, 0}}));
    }
}

TEST(ContextMenu, APressOutsideClosesButNotThePressThatOpenedIt) {
    // Opened in the bottom-right corner: moved inwards, so the opening press lies outside it.
    MenuRig rig({menu_item("a"), menu_item("b")}, 795, 595);
    // Both frames of the opening press have run by now, so this shows that it did not count as a
    // press outside.
    ASSERT_TRUE(rig.open);
    const auto& shown = rig.menu.shown_rows();
    ASSERT_FALSE(shown.empty());
    EXPECT_LE(shown.back().bottom, 600.0f);
    EXPECT_LE(shown.back().right, 800.0f);
    EXPECT_LT(shown.front().left, 795.0f - 40);
    const auto at = rig.menu.position();
    ASSERT_TRUE(at);
    // position() keeps the point of the press, not the place the menu was moved to: it stays 795
    // while the rows start left of 755.
    EXPECT_EQ(at->first, 795.0f);
    // The pointer moving about leaves the menu where it is.
    rig.send(pointer_event(SDL_MOUSEMOTION, 20, 20));
    rig.frame();
    EXPECT_EQ(rig.menu.position(), at);
    EXPECT_EQ(rig.menu.shown_rows().front().top, shown.front().top);
    EXPECT_TRUE(rig.open);
    // Not only the left button closes the menu; a middle press outside does too, and posts
    // nothing.
    rig.send(pointer_event(SDL_MOUSEBUTTONDOWN, 20, 20, SDL_BUTTON_MIDDLE));
    rig.frame();
    EXPECT_FALSE(rig.open);
    EXPECT_TRUE(rig.posted().empty());
}

TEST(ContextMenu, AMenuWithoutAPointerStandsAtTheTopLeft) {
    // MenuRig is not used here because it sends a pointer motion first, and this case needs a GUI
    // that has never had a pointer position.
    GuiFrames frames;
    auto queue = std::make_shared<EventQueue>();
    ContextMenu menu({menu_item("a")}, pe::MouseUp{0, 0, MouseButton::Right});
    frames.frame({}, [&] { EXPECT_TRUE(menu.show(LanguageIdentifier{}, frames.context, EventLoopProxy(queue), {})); });
    ASSERT_TRUE(menu.position());
    EXPECT_EQ(*menu.position(), (std::pair{0.0f, 0.0f}));
}

// Vertices the menu drew: four for each glyph of its texts, the same for the rest.
int drawn_vertices(const std::string& caption) {
    MenuRig rig({menu_item(caption), menu_item("z")}, 100, 80);
    // Moves the pointer off the menu, so no row is hovered while the vertices are counted,
    // whatever the caption.
    rig.send(pointer_event(SDL_MOUSEMOTION, 700, 500));
    rig.frame();
    return rig.frame().TotalVtxCount;
}

TEST(ContextMenu, CaptionsAreDrawnAsWrittenNeitherIdsNorFormats) {
    // The captions compared as equal all have six visible characters, so 24 glyph vertices each.
    // Read as an ImGui label, "ab##cd" would lose all but "ab" and count 8; read as a format, "%%"
    // would shrink to one character. The shorter "abc" at the end proves that the count does
    // follow the text.
    const int plain = drawn_vertices("abcdef");
    EXPECT_EQ(drawn_vertices("ab##cd"), plain);
    EXPECT_EQ(drawn_vertices("%s%d%%"), plain);
    EXPECT_EQ(drawn_vertices("###abc"), plain);
    EXPECT_LT(drawn_vertices("abc"), plain);
}

TEST(ContextMenu, ALongCaptionWrapsWithinTheMenuWidth) {
    MenuRig rig({menu_item("a caption long enough to need more than one line in a narrow menu")});
    const ShownMenuRow first = rig.rows().at(0), second = rig.rows().at(1);
    EXPECT_LE(first.right - first.left, 150.0f);
    // The second row is the menu's first own row and serves as the height of a single line; more
    // than one and a half times that means the caption took at least two.
    EXPECT_GT(first.bottom - first.top, 1.5f * (second.bottom - second.top));
}

// --- the owner's close contract, with a real player ---

std::unique_ptr<pennon_loading::testing::Headless> menu_player() {
    pennon_loading::testing::HeadlessOptions options;
    options.movie = std::filesystem::path(PENNON_GUI_SOURCE_DIR) / "demo" / "demo.swf";
    auto made = pennon_loading::testing::Headless::open(options);
    // An ASSERT cannot be used in a function that returns a value, so a failed load is recorded
    // here and null returned. Callers must check for null before using the player.
    EXPECT_TRUE(made.has_value()) << (made ? "" : made.error());
    return made ? std::move(*made) : nullptr;
}

struct RootRig {
    GuiFrames frames;
    std::shared_ptr<EventQueue> queue = std::make_shared<EventQueue>();
    // Shares the queue above, so a test can read what the GUI posts.
    PennonGui gui{EventLoopProxy(queue), nullptr};
    void frame(pennon_core::Player* main, pennon_core::Player* beside = nullptr) {
        frames.frame({}, [&] { gui.update(frames.context, false, main, beside, 0, false); });
    }
};

// The player's menu as the window builds it on a right press at (x, y), with
// one item of the movie's shown in it.
ContextMenu open_on(pennon_core::Player& player, double x, double y) {
    // The press goes to the player first and leaves its right button down. Its release is what the
    // menu's owner must deliver on closing.
    player.handle_event(pe::MouseDown{x, y, MouseButton::Right, std::nullopt});
    auto items = player.prepare_context_menu(pennon_core::BuiltinItemFlags{}).items;
    // Added to the shown list only, after the player has prepared its own items, so it is the last
    // one and its index is the size less one.
    items.push_back(menu_item("Item"));
    return ContextMenu(std::move(items), pe::MouseUp{x, y, MouseButton::Right});
}

// The bit a right press sets in mouse_down_buttons(); masking with it keeps other buttons out of
// the checks.
constexpr std::uint8_t kRightDown = 4;

TEST(ContextMenuOwner, EscapeGivesThePlayerTheReleaseAndForgetsItsItems) {
    auto headless = menu_player();
    ASSERT_TRUE(headless);
    auto& player = headless->player();
    RootRig rig;
    rig.gui.open_context_menu(open_on(player, 10, 10), MenuOwner::Main, &player, nullptr);
    // The player still counts the button as down while the menu is open; only closing the menu
    // clears it.
    EXPECT_EQ(player.input().mouse_down_buttons() & kRightDown, kRightDown);
    rig.frame(&player);
    ASSERT_TRUE(rig.gui.context_menu);
    rig.frames.glue->on_event(key_down(SDLK_ESCAPE));
    rig.frame(&player);
    EXPECT_FALSE(rig.gui.context_menu);
    EXPECT_EQ(player.input().mouse_down_buttons() & kRightDown, 0);
    EXPECT_FALSE(player.input_intake().menu.has_value());
}

TEST(ContextMenuOwner, AChosenPlayerItemKeepsTheItemsForItsCallback) {
    auto headless = menu_player();
    ASSERT_TRUE(headless);
    auto& player = headless->player();
    RootRig rig;
    rig.gui.open_context_menu(open_on(player, 10, 10), MenuOwner::Main, &player, nullptr);
    // Taken before the click, as the menu is gone afterwards. It also serves as a row number,
    // since player items come first and separators are filtered out below.
    const std::size_t index = rig.gui.context_menu->menu.items().size() - 1;
    rig.frame(&player);
    std::vector<ShownMenuRow> rows;
    for (const auto& shown : rig.gui.context_menu->menu.shown_rows())
        if (!shown.separator) rows.push_back(shown);
    const ShownMenuRow r = rows.at(index);
    const float x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    rig.frames.glue->on_event(pointer_event(SDL_MOUSEMOTION, x, y));
    rig.frames.glue->on_event(pointer_event(SDL_MOUSEBUTTONDOWN, x, y));
    rig.frame(&player);
    rig.frames.glue->on_event(pointer_event(SDL_MOUSEBUTTONUP, x, y));
    rig.frame(&player);
    EXPECT_FALSE(rig.gui.context_menu);
    EXPECT_EQ(player.input().mouse_down_buttons() & kRightDown, 0);
    // The choice is only queued at this point, so the player must keep its items until the event
    // is handled. Closing by Escape, by contrast, drops them.
    EXPECT_TRUE(player.input_intake().menu.has_value());
    const auto e = rig.queue->try_take_event();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, PennonEvent::RunContextMenuItem);
    EXPECT_EQ(e->value, index);
}

TEST(ContextMenuOwner, ANewMenuClosesTheOpenOneAndABesideMenuWithoutItsPlayerIsDropped) {
    auto headless = menu_player();
    ASSERT_TRUE(headless);
    auto& player = headless->player();
    RootRig rig;
    rig.gui.open_context_menu(open_on(player, 10, 10), MenuOwner::Main, &player, nullptr);
    // The second press replaces the menu: the first one's release reaches the player.
    rig.gui.open_context_menu(ContextMenu({}, pe::MouseUp{10, 10, MouseButton::Right}), MenuOwner::Beside, &player,
                              nullptr);
    EXPECT_EQ(player.input().mouse_down_buttons() & kRightDown, 0);
    EXPECT_EQ(rig.gui.context_menu->owner, MenuOwner::Beside);
    // Closed in a frame without the beside player: nobody gets its release.
    player.handle_event(pe::MouseDown{5, 5, MouseButton::Right, std::nullopt});
    rig.frame(&player);
    rig.frames.glue->on_event(key_down(SDLK_ESCAPE));
    rig.frame(&player);
    EXPECT_FALSE(rig.gui.context_menu);
    // The menu belongs to the beside player, which is null in these frames. The main player must
    // not get the release in its place, so its button stays down.
    EXPECT_EQ(player.input().mouse_down_buttons() & kRightDown, kRightDown);
}

TEST(ContextMenuOwner, WithoutAMainPlayerTheMenuWaits) {
    RootRig rig;
    // Set directly, as there is no player to open the menu on.
    rig.gui.context_menu = OwnedContextMenu{ContextMenu({}, pe::MouseUp{0, 0, MouseButton::Right}), MenuOwner::Main};
    rig.frames.glue->on_event(key_down(SDLK_ESCAPE));
    rig.frame(nullptr);
    EXPECT_TRUE(rig.gui.context_menu);
    // No position means the menu was never drawn, so the Escape sent above could not close it.
    EXPECT_FALSE(rig.gui.context_menu->menu.position());
}

}  // namespace
}  // namespace pennon_gui::context_menu_test
