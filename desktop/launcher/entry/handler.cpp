/*
 * Turns calls of the event loop into work on the launcher's state, its page and the other parts.
 * Each public entry point first runs before_each(), which ends overdue starts and sets the next
 * wake-up. A start is registered in state_.starting under an id, shown on the page, and released
 * by a failed play, a StartingEnded event or its deadline. Closing the window while games run can
 * leave the launcher lingering, hidden, until the last PlayerEnded quits it or unlinger() brings
 * the window back.
 */
#include "desktop/launcher/entry/handler.hpp"

#include "base/panic.hpp"

#include "desktop/launcher/entry/message_box.hpp"
#include "desktop/launcher/entry/quoted.hpp"
#include "desktop/launcher/log/log.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <system_error>
#include <thread>

namespace pennon_launcher {

std::string starting_script(const std::string& address, const std::optional<std::string>& name, bool on) {
    // The ?. makes the call a no-op on a page that lacks the function; without a name the page
    // gets null, as in ("x", null, false).
    return fmt::format("window.pennonStarting?.({}, {}, {})", quoted_literal(address),
                       name ? quoted_literal(*name) : "null", on ? "true" : "false");
}

std::string notice_first_line(const std::string& text) {
    // With no line break end is npos, and substr then takes the whole text.
    auto end = text.find_first_of("\r\n");
    return text.substr(0, end);
}

std::uint64_t lower_unreported(std::atomic<std::uint64_t>& count) {
    std::uint64_t now = count.load();
    // A failed exchange reloads now, so the loop retries with the current count and stops at 0
    // rather than wrapping. From 3 it stores 2 and returns 2.
    while (now > 0 && !count.compare_exchange_weak(now, now - 1)) {}
    return now > 0 ? now - 1 : 0;
}

void LauncherHandler::script(const std::string& text) {
    if (state_.view) state_.view->run_script(text);
}

void LauncherHandler::show_starting(const std::string& address, const std::optional<std::string>& name, bool on) {
    script(starting_script(address, name, on));
}

void LauncherHandler::before_each() {
    for (const auto& address : state_.starting.take_expired(pennon_platform::now()))
        show_starting(address, std::nullopt, false);
    // Set after the expired starts are taken out, so the loop wakes for the next one still
    // pending.
    loop_.wait_until(state_.starting.next_deadline());
}

void LauncherHandler::handle(LauncherLoop::Call call) {
    before_each();
    if (std::holds_alternative<LauncherLoop::Started>(call)) first_turn();
    else if (auto* e = std::get_if<LauncherEvent>(&call)) event(std::move(*e));
}

void LauncherHandler::first_turn() {
    // A second Started must not build a second tray.
    if (state_.initialised) return;
    state_.initialised = true;
    // X11 has no application menu bar; the web view has its own copy and
    // paste keys.
    state_.tray = parts_.tray_icon(state_.proxy);
    log("Running");
}

void LauncherHandler::close_requested() {
    before_each();
    if (state_.lingering) return;
    // Without a tray icon there is nothing to hide to, so the close goes on as if the setting were
    // off.
    if (state_.exit_to_tray && state_.tray) {
        if (state_.view) state_.view->hide();
        return;
    }
    if (players::UNREPORTED.load() == 0) {
        loop_.exit(0);
        return;
    }
    // The view is hidden, not destroyed, because unlinger() shows the same one again.
    if (state_.view) state_.view->hide();
    state_.tray.reset();
    state_.sign_in.reset();
    // From here PlayerEnded quits the loop once the count reaches 0.
    state_.lingering = true;
    log("Window closed; staying until the running games end");
}

void LauncherHandler::sign_in_close_requested() {
    before_each();
    state_.sign_in.reset();
}

void LauncherHandler::reopened() {
    before_each();
    unlinger();
}

void LauncherHandler::unlinger() {
    if (state_.lingering) {
        state_.lingering = false;
        log("Window shown again while games run");
        state_.tray = parts_.tray_icon(state_.proxy);
        // The new icon has no games yet, so it gets the list kept from the last Games event.
        if (state_.tray) state_.tray->set_games(state_.games);
    }
    if (state_.view) state_.view->show();
}

void LauncherHandler::notice_box(const std::string& text, bool warning) {
    std::string title = state_.view ? state_.view->title() : std::string();
    _GtkWindow* parent = nullptr;
    // While lingering the window stays hidden and the box opens without a parent.
    if (!state_.lingering && state_.view) {
        state_.view->show();
        parent = state_.view->gtk_window();
    }
    message_box(title, text, warning ? BoxLevel::Warning : BoxLevel::Information, parent);
}

void LauncherHandler::play(const Game& game) {
    auto play_time = std::chrono::system_clock::now();
    auto id = state_.starting.begin(game.url, pennon_platform::now());
    // No id means this address is already starting; the page is told again so that it still shows
    // so.
    if (!id) {
        log(fmt::format("Play ignored: {} is already starting", log_host(game.url)));
        show_starting(game.url, game.name, true);
        return;
    }
    auto cookie = state_.view ? state_.view->access_cookie(game.url) : std::nullopt;
    if (parts_.play(game, std::move(cookie), false, state_.player, state_.proxy, parts::StartRecord{*id, play_time})) {
        show_starting(game.url, game.name, true);
    } else {
        // Ending the start at once frees the address for another try before the deadline.
        state_.starting.end(*id);
        show_starting(game.url, std::nullopt, false);
    }
}

void LauncherHandler::signed_in() {
    // Taking the window out of the state first means it is destroyed when this method returns, yet
    // lives long enough to give its game and cookie.
    auto sign_in = std::move(state_.sign_in);
    if (!sign_in) return;
    auto play_time = std::chrono::system_clock::now();
    Game game = sign_in->game();
    auto id = state_.starting.begin(game.url, pennon_platform::now());
    if (!id) return;
    auto cookie = sign_in->access_cookie(game.url);
    if (parts_.play(game, std::move(cookie), true, state_.player, state_.proxy, parts::StartRecord{*id, play_time}))
        show_starting(game.url, game.name, true);
    else state_.starting.end(*id);
}

void LauncherHandler::event(LauncherEvent&& e) {
    using E = LauncherEvent;
    std::visit(
        [&](auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, E::Play>) {
                play(v.game);
            } else if constexpr (std::is_same_v<T, E::PlayerEnded>) {
                // The count drops before the check, so with one game left this event itself brings
                // it to 0 and quits a lingering launcher.
                auto left = lower_unreported(players::UNREPORTED);
                if (state_.lingering && left == 0) {
                    log("The last game ended; quitting");
                    loop_.exit(0);
                }
            } else if constexpr (std::is_same_v<T, E::StartingEnded>) {
                // When end() gives no address, the page is left alone.
                if (auto address = state_.starting.end(v.id)) show_starting(*address, std::nullopt, false);
            } else if constexpr (std::is_same_v<T, E::CacheCleared>) {
                notice_box(v.failed == 0 ? "Cache cleared."
                                         : "Cache cleared, but some files are in use. Close open games to finish.",
                           false);
            } else if constexpr (std::is_same_v<T, E::Games>) {
                // Kept even without a tray, since unlinger() fills a new one from it.
                state_.games = std::move(v.games);
                if (state_.tray) state_.tray->set_games(state_.games);
            } else if constexpr (std::is_same_v<T, E::PlayKey>) {
                script(fmt::format("window.interop?.launchGame({})", quoted_literal(v.key)));
            } else if constexpr (std::is_same_v<T, E::Open>) {
                parts_.open_outside(v.address);
            } else if constexpr (std::is_same_v<T, E::OpenSignIn>) {
                if (!state_.view) return;
                auto opened = parts_.open_sign_in(v.game, v.address, *state_.view, state_.proxy,
                                                  [this] { sign_in_close_requested(); });
                // Replaces, and so destroys, an earlier sign-in window.
                if (opened) state_.sign_in = std::move(*opened);
                else state_.proxy.send(E::ShowNotice{fmt::format("Couldn't show the sign-in: {}", opened.error())});
            } else if constexpr (std::is_same_v<T, E::SignedIn>) {
                signed_in();
            } else if constexpr (std::is_same_v<T, E::Clear>) {
                if (state_.view) state_.view->clear_browsing_data();
                parts_.clear_player_cache(state_.proxy);
            } else if constexpr (std::is_same_v<T, E::SmoothMotion> || std::is_same_v<T, E::AutoScale> ||
                                 std::is_same_v<T, E::SofterEdges> || std::is_same_v<T, E::ExitToTray>) {
                // These four events are handled alike, so the variant's index tells setting()
                // which one came.
                setting(e.value.index(), v.value);
            } else if constexpr (std::is_same_v<T, E::ShowNotice>) {
                log(fmt::format("Notice: {}", notice_first_line(v.text)));
                notice_box(v.text, true);
            } else if constexpr (std::is_same_v<T, E::SendReport>) {
                try {
                    // The thread can outlive this event, so it captures copies and a proxy, not
                    // this or v.
                    std::thread([form = v.form, proxy = state_.proxy] { parts::send_report(form, proxy); }).detach();
                } catch (const std::system_error& err) {
                    pennon::panic(fmt::format("Couldn't start the report thread: {}", err.what()));
                }
            } else if constexpr (std::is_same_v<T, E::ReportDone>) {
                // The JSON goes in unquoted, as a JavaScript value, so it must be complete and
                // valid.
                script(fmt::format("window.pennonReportDone?.({})", v.json));
            } else if constexpr (std::is_same_v<T, E::ReportPreview>) {
                try {
                    std::thread([game = v.game, reason = v.reason, proxy = state_.proxy] {
                        parts::preview_report(game, reason, proxy);
                    }).detach();
                } catch (const std::system_error& err) {
                    pennon::panic(fmt::format("Couldn't start the report preview thread: {}", err.what()));
                }
            } else if constexpr (std::is_same_v<T, E::ReportPreviewReady>) {
                script(fmt::format("window.pennonReportPreview?.({})", v.json));
            } else if constexpr (std::is_same_v<T, E::OpenReport>) {
                // The window comes back first, so the report opens where the user can see it.
                unlinger();
                script(
                    fmt::format("window.pennonReport?.({})",
                                nlohmann::json(v.key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
            } else if constexpr (std::is_same_v<T, E::Show>) {
                unlinger();
            } else if constexpr (std::is_same_v<T, E::Quit>) {
                // Comes before the exit so that the loop does not end with games still running.
                parts_.close_all();
                loop_.exit(0);
            }
        },
        e.value);
}

}  // namespace pennon_launcher
