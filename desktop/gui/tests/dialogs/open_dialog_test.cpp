// The open dialog in headless GUI frames: its rows from launch options, what
// each box writes into the options, Start's validity and delivery, and the
// movie parameters.
#include "desktop/gui/dialogs/open_dialog.hpp"
#include "desktop/gui/tests/dialogs/dialog_rig.hpp"
#include "url/url.hpp"

#include <gtest/gtest.h>

namespace pennon_gui::open_dialog_test {
namespace {

using pennon_desktop::EventLoopProxy;
using pennon_desktop::EventQueue;
using pennon_desktop::PennonEvent;
using pennon_frontend::ContentDescriptor;
using pennon_player::LaunchOptions;

pennon_url::Url url(const char* text) { return *pennon_url::Url::parse(text); }

struct OpenRig {
    std::shared_ptr<EventQueue> queue = std::make_shared<EventQueue>();
    std::shared_ptr<MenuMailbox> mailbox = std::make_shared<MenuMailbox>();
    std::unique_ptr<OpenDialog> dialog;
    testing::DialogRig rig;

    explicit OpenRig(LaunchOptions options, std::optional<ContentDescriptor> movie = ContentDescriptor{
                                                url("https://games.test/m.swf"), std::nullopt}) {
        dialog = std::make_unique<OpenDialog>(std::move(options), std::move(movie), FieldPicker{},
                                              MenuPoster(EventLoopProxy(queue), mailbox));
        rig.frames.width = 900;
        rig.frames.height = 1400;
        rig.draw = [this] {
            // Room for every row: the dialog opens narrow by itself.
            ImGui::SetWindowPos("###open-dialog", ImVec2(0, 0));
            ImGui::SetWindowSize("###open-dialog", ImVec2(880, 1380));
            return dialog->show(rig.ui);
        };
        rig.shown = [this]() -> const ShownItems& { return dialog->shown(); };
        rig.frames_n(2);
    }
    void open_section(const char* name) { ASSERT_TRUE(rig.click(name, 30)); }
    // Into a row's text box, right of its check box.
    void type_into(const std::string& row, const std::string& text, bool clear = false) {
        auto r = dialog->shown().find(row + "-row");
        ASSERT_TRUE(r) << row;
        rig.click_at(ImVec2(r->left + ImGui::GetFrameHeight() + 20, r->centre().y));
        if (clear) rig.clear_text();
        rig.type(text);
    }
    // Whether Start posts: pressed, then the mailbox looked at.
    bool start_posts() {
        if (!rig.click("start")) return false;
        return static_cast<bool>(queue->try_take_event());
    }
};

TEST(OpenDialog, RowsStartFromTheLaunchOptionsAndTheirBoxesGiveTheDefaults) {
    LaunchOptions options;
    options.player.spoof_url = url("https://cdn.test/real.swf");
    options.player.quality = pennon_core::StageQuality::Best;
    OpenRig r(options);
    r.open_section("network-settings");
    r.open_section("player-settings");
    const auto& p = r.dialog->player_options();
    EXPECT_EQ(p.spoof_url, options.player.spoof_url);
    EXPECT_EQ(p.quality, pennon_core::StageQuality::Best);
    EXPECT_FALSE(p.base_url || p.referer || p.cookie || p.upgrade_http_to_https || p.load_behavior ||
                 p.script_timeout || p.letterbox || p.align || p.force_align || p.scale_mode || p.force_scale_mode ||
                 p.mock_external_interface || p.version || p.runtime);
    EXPECT_FALSE(r.dialog->options().proxy || r.dialog->options().tcp_connections);

    // Each box turned on writes the value its row showed: the table's default.
    for (const char* row :
         {"upgrade-http", "tcp-connections", "load-behavior", "max-execution-duration", "letterbox", "align",
          "scale-mode", "dummy-external-interface", "player-version", "player-runtime", "cookie"})
        ASSERT_TRUE(r.rig.click(row)) << row;
    EXPECT_EQ(p.upgrade_http_to_https, false);
    EXPECT_EQ(r.dialog->options().tcp_connections, pennon_desktop::SocketMode::Ask);
    EXPECT_EQ(p.load_behavior, pennon_core::LoadBehavior::Streaming);
    EXPECT_EQ(p.script_timeout, std::chrono::seconds(30));
    EXPECT_EQ(p.letterbox, pennon_core::Letterbox::On);
    EXPECT_EQ(p.align, pennon_core::StageAlign{});
    EXPECT_EQ(p.force_align, false);
    // Force off with the box on is false, not unset.
    EXPECT_EQ(p.scale_mode, pennon_core::StageScaleMode::ShowAll);
    EXPECT_EQ(p.force_scale_mode, false);
    EXPECT_EQ(p.mock_external_interface, false);
    EXPECT_EQ(p.version, 32);
    EXPECT_EQ(p.runtime, pennon_core::PlayerRuntime::FlashPlayer);
    // An empty cookie with the box on is the empty cookie.
    EXPECT_EQ(p.cookie, "");
    // Off again: unset, and the value kept for the next time.
    ASSERT_TRUE(r.rig.click("player-version"));
    EXPECT_FALSE(p.version);
    ASSERT_TRUE(r.rig.click("player-version"));
    EXPECT_EQ(p.version, 32);
}

TEST(OpenDialog, SetOptionsShowTheirValues) {
    LaunchOptions options;
    options.player.script_timeout = std::chrono::milliseconds(12500);
    options.player.align = pennon_core::StageAlign{pennon_core::StageAlign::TOP | pennon_core::StageAlign::LEFT};
    options.player.force_align = true;
    options.player.scale_mode = pennon_core::StageScaleMode::NoBorder;
    options.player.version = 9;
    options.player.cookie = "a=1; b=2";
    OpenRig r(options);
    r.open_section("network-settings");
    r.open_section("player-settings");
    const auto& p = r.dialog->player_options();
    EXPECT_EQ(p.script_timeout, std::chrono::milliseconds(12500));
    EXPECT_EQ(p.align, options.player.align);
    EXPECT_EQ(p.force_align, true);
    EXPECT_EQ(p.scale_mode, pennon_core::StageScaleMode::NoBorder);
    // A scale mode without its force flag shows Force unchecked.
    EXPECT_EQ(p.force_scale_mode, false);
    EXPECT_EQ(p.version, 9);
    EXPECT_EQ(p.cookie, "a=1; b=2");
}

TEST(OpenDialog, PathAndUrlRowsDecideWhetherStartIsEnabled) {
    LaunchOptions options;
    options.player.base_url = url("https://a.test/");
    OpenRig r(options);
    r.open_section("network-settings");
    // Clearing the path disables Start; a valid URL enables it in the same frame.
    auto path = r.dialog->shown().find("path");
    ASSERT_TRUE(path);
    r.rig.click_at(ImVec2(path->left + 20, path->centre().y));
    r.rig.clear_text();
    EXPECT_FALSE(r.dialog->location());
    EXPECT_FALSE(r.start_posts());
    r.rig.click_at(ImVec2(path->left + 20, path->centre().y));
    r.rig.type("https://b.test/n.swf");
    ASSERT_TRUE(r.dialog->location());
    EXPECT_EQ(r.dialog->location()->url.href(), "https://b.test/n.swf");

    // An invalid URL in an enabled row keeps the option and disables Start;
    // correcting it takes effect at once.
    // Cleared a character a frame: the last text that parsed was "https://a".
    r.type_into("custom-base-url", "", true);
    EXPECT_EQ(r.dialog->player_options().base_url, url("https://a/"));
    EXPECT_FALSE(r.start_posts());
    r.type_into("custom-base-url", "https://c.test/");
    EXPECT_EQ(r.dialog->player_options().base_url, url("https://c.test/"));

    // The proxy box on with text that is no URL disables Start; off, it is
    // unset and Start comes back.
    r.type_into("proxy", "not a url");
    EXPECT_FALSE(r.dialog->options().proxy);
    ASSERT_TRUE(r.rig.click("proxy"));
    EXPECT_FALSE(r.dialog->options().proxy);
    EXPECT_FALSE(r.start_posts());
    ASSERT_TRUE(r.rig.click("proxy"));
    EXPECT_FALSE(r.dialog->options().proxy);
    EXPECT_TRUE(r.start_posts());
}

TEST(OpenDialog, TextOfAnOffUrlRowNeverBlocks) {
    OpenRig r(LaunchOptions{});
    r.open_section("network-settings");
    r.type_into("referer-url", "::no url::");
    EXPECT_FALSE(r.dialog->player_options().referer);
    EXPECT_TRUE(r.start_posts());
}

TEST(OpenDialog, StartSendsTheContentAndACopyOfTheOptions) {
    LaunchOptions options;
    options.player.quality = pennon_core::StageQuality::Low;
    options.title = "kept";
    OpenRig r(options);
    ASSERT_TRUE(r.rig.click("start"));
    EXPECT_FALSE(r.rig.open) << "a delivered Start finishes the dialog";
    auto event = r.queue->try_take_event();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->kind, PennonEvent::OpenContent);
    auto request = r.mailbox->take();
    ASSERT_TRUE(request);
    auto* open = std::get_if<OpenContent>(&*request);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->content.url.href(), "https://games.test/m.swf");
    ASSERT_TRUE(open->options);
    EXPECT_EQ(open->options->player.quality, pennon_core::StageQuality::Low);
    EXPECT_EQ(open->options->title, "kept");
}

TEST(OpenDialog, WithTheLoopGoneStartLeavesTheDialogOpen) {
    OpenRig r(LaunchOptions{});
    r.queue.reset();
    ASSERT_TRUE(r.rig.click("start"));
    EXPECT_TRUE(r.rig.open);
}

TEST(OpenDialog, AFileUrlShowsItsLocalPath) {
    OpenRig r(LaunchOptions{}, ContentDescriptor::new_local("/no/such/dir/game.swf", std::nullopt));
    ASSERT_TRUE(r.dialog->location());
    EXPECT_EQ(r.dialog->location()->url.href(), "file:///no/such/dir/game.swf");
    EXPECT_TRUE(r.start_posts());
    OpenRig none(LaunchOptions{}, std::nullopt);
    EXPECT_FALSE(none.dialog->location());
    EXPECT_FALSE(none.start_posts());
}

TEST(OpenDialog, MovieParametersAreEditedInPlace) {
    LaunchOptions options;
    options.player.parameters = {{"a", "1"}, {"b", "2"}, {"c", "3"}};
    OpenRig r(options);
    r.open_section("movie-parameters");
    ASSERT_TRUE(r.rig.click("remove-parameter-1"));
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(r.dialog->player_options().parameters, (Pairs{{"a", "1"}, {"c", "3"}}));
    ASSERT_TRUE(r.rig.click("parameter-value-1"));
    r.rig.type("0");
    EXPECT_EQ(r.dialog->player_options().parameters, (Pairs{{"a", "1"}, {"c", "30"}}));
    ASSERT_TRUE(r.rig.click("open-dialog-remove-parameters"));
    EXPECT_TRUE(r.dialog->player_options().parameters.empty());
    // Disabled for the empty list; Add appends an empty pair.
    ASSERT_TRUE(r.rig.click("open-dialog-remove-parameters"));
    ASSERT_TRUE(r.rig.click("open-dialog-add-parameter"));
    ASSERT_TRUE(r.rig.click("open-dialog-add-parameter"));
    EXPECT_EQ(r.dialog->player_options().parameters, (Pairs{{"", ""}, {"", ""}}));
}

}  // namespace
}  // namespace pennon_gui::open_dialog_test
