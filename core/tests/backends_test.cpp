/*
 * Pins down what the player gets from its host layer when no real window stands behind it. A file
 * filter is turned into the list a dialog shows, the null UI backend answers each request at once,
 * and the input manager decides which player events go on as input events. The tests use these
 * pieces directly, without building a player.
 */
#include <gtest/gtest.h>

#include "base/panic.hpp"
#include "core/backend/ui.hpp"
#include "core/input/input_manager.hpp"

namespace pennon_core::backends_test {
namespace {

TEST(FileFilter, ExtensionsForADialog) {
    struct Case {
        const char* extensions;
        std::optional<std::string> mac_type;
        std::vector<std::string> result;
    };
    // Each piece between semicolons gives one entry, the part after its last dot, so "*.*.png"
    // gives "png" and "txt" stays whole. Empty pieces are kept: "*.jpg;" gives two entries and an
    // empty string gives one. A mac type, when present, replaces the extensions.
    const Case cases[] = {
        {"*.jpg;*.png", std::nullopt, {"jpg", "png"}},
        {"*.jpg;*.png", "JPEG;TEXT", {"JPEG", "TEXT"}},
        {"*.*.png", std::nullopt, {"png"}},
        {"", std::nullopt, {""}},
        {"*.jpg;", std::nullopt, {"jpg", ""}},
        {"txt;*.", std::nullopt, {"txt", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ((FileFilter{"Files", c.extensions, c.mac_type}.extensions_for_dialog()), c.result) << c.extensions;
}

TEST(NullUiBackend, AHeadlessHostsAnswers) {
    NullUiBackend ui;
    EXPECT_TRUE(ui.mouse_visible());
    EXPECT_EQ(ui.clipboard_content(), "");
    EXPECT_FALSE(ui.clipboard_available());
    EXPECT_TRUE(ui.set_fullscreen(true));
    EXPECT_EQ(ui.language(), (LanguageId{"en", std::nullopt, "US", {}}));
    EXPECT_FALSE(ui.installed_font_check());
    EXPECT_FALSE(ui.device_font_query_spare());
    EXPECT_EQ(ui.font_glyph_release(), GlyphRelease::Level0);
    // Counts the fonts handed over through the callback. It must stay 0 across all three font
    // requests below.
    int registered = 0;
    RegisterFont reg = [&](FontDefinition) { ++registered; };
    ui.load_device_font({"Arial", true, false}, reg);
    EXPECT_TRUE(ui.sort_device_fonts({"Arial"}, reg).empty());
    EXPECT_FALSE(ui.load_fallback_font_for_char(U'\u3042', reg));
    EXPECT_EQ(registered, 0);
    EXPECT_EQ(ui.concrete_type(), typeid(NullUiBackend));
}

TEST(NullUiBackend, OpenDialogsAreCancelledAtOnceAndSaveDialogsCannotShow) {
    NullUiBackend ui;
    auto open = ui.display_file_open_dialog({{"Pictures", "*.png", std::nullopt}});
    ASSERT_TRUE(open);
    // The result is ready on the first poll, so no wake-up is needed. The outer value says that
    // the dialog worked; the empty inner one says that no file was chosen.
    auto first = open->poll(pennon::Waker{});
    ASSERT_TRUE(first.is_ready());
    auto chosen = first.take();
    ASSERT_TRUE(chosen);
    EXPECT_FALSE(chosen->has_value());                               // cancelled
    EXPECT_THROW((void)open->poll(pennon::Waker{}), pennon::Panic);  // polled after completion

    auto several = ui.display_file_open_dialog_multiple({});
    ASSERT_TRUE(several);
    auto polled = several->poll(pennon::Waker{});
    ASSERT_TRUE(polled.is_ready());
    EXPECT_FALSE(polled.take()->has_value());  // cancelled

    // Saving gives no pending result at all, whereas an open dialog gives one that resolves as
    // cancelled.
    EXPECT_FALSE(ui.display_file_save_dialog("a.txt", "Save"));
}

TEST(InputManager, TextControlAndImePassTheHostsOwnEventsStayWithThePlayer) {
    InputManager input;
    auto control = input.process(player_event::TextControl{3});
    ASSERT_TRUE(control);
    EXPECT_EQ(std::get<input_event::TextControl>(*control).code, 3);
    const ImeEvent preedit = ime_event::Preedit{"かな", std::pair<std::size_t, std::size_t>{0, 3}};
    auto ime = input.process(player_event::Ime{preedit});
    ASSERT_TRUE(ime);
    EXPECT_EQ(std::get<input_event::Ime>(*ime).event, preedit);

    GameInputDeviceInfo pad{"pad-1", "Pad", {{"AXIS_0", -1, 1, 0.5}}, 4};
    // Touch, game input and focus events yield no input event from process, and they leave the
    // last key at 0.
    const PlayerEvent own[] = {player_event::Touch{10, 20, 1, 0}, player_event::GameInputDeviceAdded{pad},
                               player_event::GameInputDeviceRemoved{4}, player_event::GameInputControl{4, 0, 0.25},
                               player_event::FocusGained{}};
    for (const PlayerEvent& e : own) EXPECT_FALSE(input.process(e)) << e.index();
    EXPECT_EQ(input.last_key(), 0u);

    // A copy carries its own description (one event for every player of a window).
    PlayerEvent added = player_event::GameInputDeviceAdded{pad};
    PlayerEvent copy = added;
    // Changes the control's value from 0.5 to 1 in the first event only. If the two events shared
    // one description, the copy would no longer equal pad.
    std::get<player_event::GameInputDeviceAdded>(added).device.controls[0].value = 1;
    EXPECT_EQ(std::get<player_event::GameInputDeviceAdded>(copy).device, pad);
}

}  // namespace
}  // namespace pennon_core::backends_test
