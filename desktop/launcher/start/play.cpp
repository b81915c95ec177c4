/*
 * Carries a start from the Play request to the player. parts::play checks the address and leaves
 * the rest to a detached thread, so its caller isn't held up by the network. There run_start
 * checks access while a second thread fetches the page, then reports through events or calls
 * start_player with the movies it settled on. Where run_start itself gives up, it sends
 * StartingEnded with the record's id before the event that tells what happened.
 */
#include "desktop/launcher/start/play.hpp"

#include "desktop/launcher/embedded_movie/embedded_movie.hpp"
#include "desktop/launcher/log/log.hpp"
#include "desktop/launcher/outside/open_outside.hpp"
#include "desktop/launcher/start/page_access.hpp"

#include <fmt/format.h>

#include <future>
#include <thread>

namespace pennon_launcher {

std::string quoted_for_log(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') out += fmt::format("\\{}", static_cast<char>(c));
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20 || c == 0x7F) out += fmt::format("\\u{{{:x}}}", c);
        else out += static_cast<char>(c);
    }
    return out + "\"";
}

// True means that the start thread was launched, not that a player runs; later failures arrive as
// events. False means that no thread was made and nothing more will follow for this start.
bool parts::play(const Game& game, std::optional<std::string> cookie, bool after_sign_in, const Player& player,
                 LauncherProxy events, StartRecord record) {
    auto url = pennon_url::Url::parse(game.url);
    if (!url) {
        log("Play: the game's address couldn't be read; nothing started");
        events.send(LauncherEvent::ShowNotice{"Couldn't open the game: its address isn't valid."});
        return false;
    }
    if (url->scheme() != "http" && url->scheme() != "https") {
        log(fmt::format("Play: {} isn't a web address; opened outside, no player started",
                        quoted_for_log(url->scheme())));
        open_outside(game.url);
        return false;
    }
    // The thread outlives this call, so it holds copies of what came by reference. The lambda is
    // mutable because its captures are moved on into run_start.
    std::thread([game, url = std::move(*url), cookie = std::move(cookie), after_sign_in, player,
                 events = std::move(events), record]() mutable {
        run_start(std::move(game), std::move(url), std::move(cookie), after_sign_in, std::move(player),
                  std::move(events), record);
    }).detach();
    return true;
}

void run_start(Game game, pennon_url::Url url, std::optional<std::string> cookie, bool after_sign_in, Player player,
               LauncherProxy events, StartRecord record) {
    // The page fetch runs beside the access check; its result is dropped
    // when a sign-in is needed.
    std::optional<std::future<std::expected<PageMovies, pennon::Error>>> fetched;
    // An address that already counts as a movie has no page to read: fetched stays empty and the
    // address itself is played below.
    if (!embedded_movie::is_movie(url.href(), std::nullopt)) {
        // The task has its own copies of url and cookie because it can still be running after
        // run_start returns for a sign-in. A future from a packaged_task doesn't wait in its
        // destructor, as one from std::async would, so that return isn't delayed.
        std::packaged_task<std::expected<PageMovies, pennon::Error>()> task(
            [url, cookie] { return page_fetch(url, cookie); });
        fetched = task.get_future();
        std::thread(std::move(task)).detach();
    }
    if (auto sign_in = access_check(url, cookie)) {
        events.send(LauncherEvent::StartingEnded{record.id});
        // Being sent to the sign-in again right after signing in ends with a notice; opening the
        // sign-in once more could go round forever.
        if (after_sign_in)
            events.send(LauncherEvent::ShowNotice{fmt::format("Couldn't sign in to {}.", url.host().value_or(""))});
        else events.send(LauncherEvent::OpenSignIn{std::move(game), sign_in->href()});
        return;
    }
    PageMovies movies = movie_alone(url);
    if (fetched) {
        std::expected<PageMovies, pennon::Error> result =
            std::unexpected(pennon::Error("Couldn't read the game's page."));
        // get waits for the fetch and rethrows what it threw. In that case result keeps the
        // general error set above, and the start goes on to the loader fallback like any failed
        // fetch.
        try {
            result = fetched->get();
        } catch (const std::exception&) {}
        if (!result) {
            auto loader = special_page_loader(url);
            if (!loader) {
                events.send(LauncherEvent::StartingEnded{record.id});
                events.send(LauncherEvent::ShowNotice{result.error().message()});
                return;
            }
            result = std::move(*loader);
        }
        movies = std::move(*result);
    }
    start_player(game, movies, cookie, player, events, record);
}

}  // namespace pennon_launcher
