/*
 * Drives the page and window providers from the movie's side, through a real player built with
 * both of them. A request shows its effect in up to three places, and the tests compare them: the
 * value handed back to the script, the events left in the loop's queue, and the log lines. Table
 * rows get a fresh loop and player each, so nothing left by one row can count for the next. The
 * last test drops the queue first and checks that requests still come back normally.
 */
#include "desktop/host/page_providers.hpp"

#include "core/player/gc_root.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "support.hpp"

#include <gtest/gtest.h>

namespace page_providers_test {

using namespace pennon_desktop;
using namespace pennon_desktop::host;
using host_testing::LogLines;
using host_testing::Loop;
using pennon_core::external::Value;

namespace {

using List = std::vector<Value>;
// Serves both as the page address and as the expected answer, so it has to be a URL that parsing
// gives back letter for letter.
constexpr std::string_view spoof = "https://games.test/play.html";

// One row of the call table. An empty log means that no line may be written, not that the log goes
// unchecked.
struct Call {
    bool spoofed;
    std::string name;
    List args;
    Value answer;
    std::string log;  // the line written, if any
    bool restarts = false;
};

// The movie's side of a player: its script machine reaches the providers only
// through the root's ExternalInterface record, as an fscommand or a call.
struct ScriptSide {
    std::shared_ptr<pennon_core::SharedPlayer> player;
    bool fs_command(const std::string& command, const std::string& args) {
        bool handled = false;
        player->player->mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
            // The result leaves through the captured reference, so the callback has to have run
            // before handled is returned.
            handled = ctx.root.external_interface.fs_commands->on_fs_command(command, args);
        });
        return handled;
    }
    Value call(const std::string& name, const List& args) {
        Value out;
        player->player->mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
            out = ctx.root.external_interface.provider->call_method(ctx, name, args);
        });
        return out;
    }
};

// Both providers post to the same loop, so a test reads the requests of either from one queue.
// Without a spoof URL the provider has no page address to tell the movie.
ScriptSide player_with_providers(const Loop& loop, std::optional<pennon_url::Url> spoof_url) {
    auto shared = pennon_core::PlayerBuilder{}
                      .with_fs_command_provider(make_fs_command_provider(loop.poster()))
                      .with_external_interface_provider(make_external_interface_provider(loop.poster(), spoof_url))
                      .build();
    return {shared};
}

}  // namespace

TEST(PageProviders, ExternalInterfaceCallsThroughThePlayer) {
    const std::string unknown = "Trying to call unknown ExternalInterface method: ";
    const std::string eval = "Trying to call eval with ExternalInterface: ";
    const Value url{std::string(spoof)};
    // Names are matched with their case: window.location.reload restarts the movie,
    // window.location.Reload is logged as unknown. An eval is answered only for a lone known
    // expression with a spoof URL set: top.location.href followed by 1.0 is refused, and both
    // arguments appear in the log line.
    const Call calls[] = {
        {true, "window.location.reload", {}, Value{}, "The movie reloads its page: starting it again", true},
        {false, "location.reload()", {}, Value{}, "The movie reloads its page: starting it again", true},
        {true, "window.location.Reload", {}, Value{}, unknown + "window.location.Reload"},
        {true, "eval", {Value{std::string("window.location.href")}}, url, ""},
        {false,
         "eval",
         {Value{std::string("window.location.href")}},
         Value{},
         eval + "[String(\"window.location.href\")]"},
        {true,
         "eval",
         {Value{std::string("top.location.href")}, Value{1.0}},
         Value{},
         eval + "[String(\"top.location.href\"), Number(1)]"},
        {true, "eval", {Value{std::string("location.href")}}, Value{}, eval + "[String(\"location.href\")]"},
        {true, "document.location.href.toString", {}, url, ""},
        {true, "location.href.toString", {}, Value{}, unknown + "location.href.toString"},
        {true, "alert", {}, Value{}, unknown + "alert"},
        {false, "top.location.href.toString", {}, Value{}, unknown + "top.location.href.toString"},
    };
    for (const auto& c : calls) {
        Loop loop;
        LogLines log;
        auto side =
            player_with_providers(loop, c.spoofed ? std::optional(*pennon_url::Url::parse(spoof)) : std::nullopt);
        EXPECT_EQ(side.call(c.name, c.args), c.answer) << c.name;
        auto lines = log.lines();
        EXPECT_EQ(lines, c.log.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.log}) << c.name;
        // Reading the events empties the queue, so they are taken once. Rows without a restart
        // also prove that nothing else was posted.
        auto events = loop.events();
        EXPECT_EQ(events, c.restarts ? std::vector{PennonEvent::RestartMovie} : std::vector<PennonEvent>{}) << c.name;
    }
}

TEST(PageProviders, FsCommandsBecomeWindowRequests) {
    struct Case {
        std::string command, args;
        bool known;
        std::vector<PennonEvent> events;
    };
    // The command name and the fullscreen argument are both matched with their case, but with
    // different results. "Quit" is not known at all, while fullscreen with "TRUE" is known and
    // posts nothing. For quit the argument doesn't matter.
    const Case cases[] = {
        {"fullscreen", "true", true, {PennonEvent::EnterFullScreen}},
        {"fullscreen", "false", true, {PennonEvent::ExitFullScreen}},
        {"fullscreen", "TRUE", true, {}},
        {"quit", "", true, {PennonEvent::ExitRequested}},
        {"quit", "now", true, {PennonEvent::ExitRequested}},
        {"Quit", "", false, {}},
        {"trapallkeys", "true", false, {}},
    };
    for (const auto& c : cases) {
        Loop loop;
        auto side = player_with_providers(loop, std::nullopt);
        EXPECT_EQ(side.fs_command(c.command, c.args), c.known) << c.command;
        EXPECT_EQ(loop.events(), c.events) << c.command << " " << c.args;
    }
}

TEST(PageProviders, RequestsAfterTheLoopEndedAreDropped) {
    Loop loop;
    auto side = player_with_providers(loop, std::nullopt);
    // The providers keep the posters they were built with. The command must still count as handled
    // and the call must still return, so the script sees no difference.
    loop.queue.reset();
    EXPECT_TRUE(side.fs_command("quit", ""));
    EXPECT_EQ(side.call("location.reload", {}), Value{});
    auto provider = make_external_interface_provider(loop.poster(), std::nullopt);
    EXPECT_EQ(provider->get_id(), std::nullopt);
}

}  // namespace page_providers_test
