/*
 * Wakes once per period for a socket, compares its running totals with those of the period before,
 * and publishes a line if anything moved. minute() does the arithmetic and the text and keeps its
 * baselines in TickState; tick() does the waiting, logging and publishing. A state belongs to one
 * socket and must be carried from call to call, or the differences would count from the wrong
 * point.
 */
#include "frontend-utils/socket_end/tick.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "base/log.hpp"
#include "frontend-utils/socket_end/texts.hpp"

namespace pennon_socket_end {

std::optional<std::string> minute(Life& life, TickState& state, const std::string& game, const std::string& route,
                                  const LineReading& reading, bool proxied) {
    ++state.periods;
    const std::uint64_t in_bytes = life.bytes_in.load(), in_pieces = life.pieces_in.load();
    const std::uint64_t out_bytes = life.bytes_out.load(), out_pieces = life.pieces_out.load();
    // Copied before the totals are overwritten; the differences below are taken against this copy.
    const TickState before = state;
    state.in_bytes = in_bytes;
    state.in_pieces = in_pieces;
    state.out_bytes = out_bytes;
    state.out_pieces = out_pieces;
    // Taken even if the period turns out quiet, so old pongs do not leak into a later line.
    auto pongs = life.take_pong_times();
    std::uint64_t resent_delta = 0;
    const auto* figures = std::get_if<LineReading::Figures>(&reading.result);
    if (figures) {
        // Plus one, because 0 means unknown to the end line.
        life.line_rtt = static_cast<std::uint64_t>(figures->rtt_us) + 1;
        const std::uint64_t resent = figures->resent.value_or(0);
        // The reading counts from the connection's opening: 3 before and 5 now give 2. A lower
        // count gives 0 instead of wrapping round.
        resent_delta = resent > state.resent ? resent - state.resent : 0;
        state.resent = resent;
    }
    // Comes after the updates above, so a quiet period still refreshes the round trip and the
    // baselines.
    if (in_pieces == before.in_pieces && out_pieces == before.out_pieces) return std::nullopt;
    auto delta = [](std::uint64_t now, std::uint64_t was) { return now > was ? now - was : 0; };
    std::string rtt_part;
    if (!figures) {
        rtt_part = fmt::format("line round trip not available ({})", std::get<std::string>(reading.result));
    } else {
        const std::string min_part =
            figures->min_rtt_us ? fmt::format(" (min {})", rtt_text(*figures->min_rtt_us)) : "";
        std::string resent_part = "0";
        if (figures->resent)
            resent_part = figures->unit == LineReading::Figures::Unit::Bytes ? size_text(resent_delta)
                                                                             : fmt::format("{}", resent_delta);
        rtt_part = fmt::format("line round trip {}{}, {} resent", rtt_text(figures->rtt_us), min_part, resent_part);
    }
    std::string pong_part;
    if (proxied && !pongs.empty()) {
        std::sort(pongs.begin(), pongs.end());
        // The middle of the sorted times, the upper one for an even number: 10, 20, 30 and 40 ms
        // give 30.
        pong_part = fmt::format("; proxy pong {} of {}", rtt_text(pongs[pongs.size() / 2]), pongs.size());
    }
    return fmt::format("Game socket to {} via {}, last 60 s: out {} pieces / {}, in {} pieces / {}; {}{}", game, route,
                       delta(out_pieces, before.out_pieces), size_text(delta(out_bytes, before.out_bytes)),
                       delta(in_pieces, before.in_pieces), size_text(delta(in_bytes, before.in_bytes)), rtt_part,
                       pong_part);
}

// The strings and the Life are held by value and so last across suspensions; `wake` and `stop` are
// references and must outlive the task.
pennon_navigator::tcp::Task<void> tick(std::chrono::nanoseconds period, std::shared_ptr<Life> life, std::string game,
                                       std::string route, int fd, bool proxied, pennon_navigator::tcp::Signal& wake,
                                       const bool& stop, std::function<LineReading(int)> read) {
    TickState state;
    for (;;) {
        const auto due = pennon_platform::now() + period;
        while (!stop && !pennon_navigator::tcp::reached(due)) co_await pennon_navigator::tcp::wait_on(wake, due);
        // Checked again after the wait, so a stopped socket makes no further line.
        if (stop) co_return;
        const auto line = minute(*life, state, game, route, read(fd), proxied);
        if (!line) continue;
        // Quiet periods count too: the log gets periods 1, 10, 20 and so on, if they had traffic.
        if (state.periods == 1 || state.periods % 10 == 0) PENNON_INFO(log_target, "{}", *line);
        publish_minute(life->id, *line);
    }
}

}  // namespace pennon_socket_end
