/*
 * Writes the plain-text description of a report, at most 4000 characters, from the report, the
 * crash text and the log digest. crash_description appends the sections in a fixed order: crash,
 * state, start-up, QE stick, log. Each helper measures the text written so far and takes its share
 * of what is left, so changing the order changes how much every later section gets. Text limits
 * here count characters, and a line's cost includes its newline.
 */
#include "desktop/reports/crash_desc.hpp"

#include "base/text.hpp"
#include "desktop/reports/chars.hpp"
#include "desktop/reports/scrub.hpp"
#include "desktop/reports/send.hpp"
#include "desktop/reports/text_ops.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace pennon_reports::reportnow {

namespace {

using chars::count;

constexpr std::size_t DESC_CHARS = 4000;
// Left free by the notes and the start-up lines, so that the sections after them still find room.
constexpr std::size_t STATE_RESERVE = 316;

// Subtraction that stops at 0. The sizes are unsigned, so a plain minus would wrap to a huge room
// when the text is already too long.
std::size_t less_floor(std::size_t a, std::size_t b) { return a > b ? a - b : 0; }

void add_line(std::string& out, std::string_view line) {
    out += line;
    out += '\n';
}

void end_line(std::string& out) {
    if (!out.ends_with('\n')) out += '\n';
}

std::string crash_part(const Report& r, const std::optional<std::string>& crash_text) {
    std::string x;
    if (r.crash) {
        if (r.crash->code) add_line(x, fmt::format("Code: {}", cut_paths(*r.crash->code)));
        if (r.crash->module) add_line(x, fmt::format("Module: {}", cut_paths(*r.crash->module)));
        if (r.crash->message) add_line(x, fmt::format("Reason: {}", cut_paths(*r.crash->message)));
    }
    // A blank crash text adds no line. One that holds a reason gets nearly twice the room.
    if (crash_text && !pennon::trim_white_space(*crash_text).empty())
        add_line(x, cap(cut_paths(*crash_text), diag::has_why(*crash_text) ? 1700 : 900));
    return x;
}

std::string frames_line(const Report& r, const State& s) {
    // With no frames on either side only the switches are told. A full line reads "Frames cpu 10
    // gpu 90, 2 switches, scale 75%, GPU memory 300/2048 MB, device losses 0 hangs 0".
    std::string line = s.cpu_frames == 0 && s.gpu_frames == 0
                           ? fmt::format("{} switches", s.switches)
                           : fmt::format("Frames cpu {} gpu {}, {} switches", s.cpu_frames, s.gpu_frames, s.switches);
    if (r.graphics && r.graphics->drawing_scale)
        line += fmt::format(", scale {:.0f}%", *r.graphics->drawing_scale * 100);
    if (!r.gpus.empty()) {
        // The budget belongs to the first listed card, where the performance hook stores it.
        auto budget = r.gpus.front().memory_budget_mb;
        if (s.gpu_used_mb && budget) line += fmt::format(", GPU memory {}/{} MB", *s.gpu_used_mb, *budget);
        else if (s.gpu_used_mb) line += fmt::format(", GPU memory {} MB", *s.gpu_used_mb);
        else if (budget) line += fmt::format(", GPU budget {} MB", *budget);
    } else if (s.gpu_used_mb) {
        line += fmt::format(", GPU memory {} MB", *s.gpu_used_mb);
    }
    line += fmt::format(", device losses {} hangs {}", s.device_losses, s.hangs);
    return line;
}

std::string kill_line(const KillLine& k) {
    // Each optional part brings its own separator, so a missing value leaves no stray comma or
    // bracket.
    return fmt::format("Kill line: {}{}, kills {}, key {}{}{}",
                       k.learned_mb ? fmt::format("learned {} MB", *k.learned_mb) : std::string("none learned"),
                       k.kind ? fmt::format(" ({})", *k.kind) : std::string(), k.kills, k.key,
                       k.cache_ceiling_mb ? fmt::format(", caches' ceiling {} MB (needed data: today's hard line)",
                                                        *k.cache_ceiling_mb)
                                          : std::string(),
                       k.band_mb ? fmt::format(", band {} MB", *k.band_mb) : std::string());
}

// When room is short, items of lower rank are dropped first.
struct Item {
    int rank;
    std::string text;
};

// Picks the log facts that fit beside the fixed state lines. Earlier router decisions have rank 1
// and go first, then backend failures, then the scale step and the present check; the last
// decision has rank 4 and stays longest. The remaining items keep their order.
std::vector<Item> fitted_items(const diag::Scan& d, std::size_t s0_chars) {
    std::vector<Item> items;
    for (const auto& f : d.backend_failures) items.push_back({2, diag::scrub_home(fmt::format("Graphics {}", f))});
    if (d.scale_step) items.push_back({3, diag::scrub_home(fmt::format("Scale {}", *d.scale_step))});
    if (d.present_check) items.push_back({3, diag::scrub_home(fmt::format("Graphics {}", *d.present_check))});
    for (std::size_t i = 0; i < d.decisions.size(); ++i)
        items.push_back(
            {i + 1 == d.decisions.size() ? 4 : 1, diag::scrub_home(fmt::format("Router {}", d.decisions[i]))});
    // The fixed lines and the items share 1700 characters: after 1500 of fixed lines, the items
    // may cost 200.
    std::size_t budget = less_floor(1700, s0_chars);
    auto cost = [&] {
        std::size_t c = 0;
        for (const Item& it : items) c += count(it.text) + 1;
        return c;
    };
    while (!items.empty() && cost() > budget) {
        auto lowest = std::ranges::min_element(items, {}, &Item::rank);  // the first of the lowest rank
        items.erase(lowest);
    }
    return items;
}

std::vector<std::string> state_text_lines(const Report& r) {
    std::vector<std::string> lines;
    if (!r.state) return lines;
    const State& s = *r.state;
    // Each of these texts is optional, and each becomes one line of its own, so add_state can keep
    // or drop it whole.
    for (const auto* t : {&s.socket_end, &s.input, &s.keyboard, &s.placement, &s.socket_minute})
        if (*t) lines.push_back(diag::one_line(diag::scrub_home(**t), 420));
    for (const auto& n : s.notes) lines.push_back(diag::one_line(diag::scrub_home(fmt::format("Note: {}", n)), 420));
    return lines;
}

struct StateBlock {
    std::string text;
    bool empty = true;
};

// Gathers the fixed lines, then the items that fit, then two GPU lines, then the texts and notes.
// The last are added without a limit here, because add_state picks them by the room that is really
// left.
StateBlock state_block(const Report& r, const diag::Scan& d) {
    std::vector<std::string> lines{"--- state ---"};
    if (r.state) {
        const State& s = *r.state;
        lines.push_back(frames_line(r, s));
        if (s.gpu_trial_strikes) lines.push_back(fmt::format("GPU trial: strikes {}", *s.gpu_trial_strikes));
        if (s.kill_line) lines.push_back(kill_line(*s.kill_line));
    }
    if (r.game_url && !r.game_url->empty()) lines.push_back(fmt::format("Movie {}", clean_url(*r.game_url)));
    if (!d.swfs.empty()) {
        std::string swfs;
        for (std::size_t i = 0; i < d.swfs.size(); ++i) swfs += (i ? " | " : "") + d.swfs[i];
        lines.push_back("SWFs " + swfs);
    }
    if (d.summary) lines.push_back("Perf " + *d.summary);
    if (d.gc) lines.push_back("GC " + *d.gc);
    std::string s0;
    for (std::size_t i = 0; i < lines.size(); ++i) s0 += (i ? "\n" : "") + lines[i];
    // Scrubbed before it is counted, so the budget for the items rests on the final text.
    s0 = diag::scrub_home(s0);
    std::vector<Item> items = fitted_items(d, count(s0));
    std::vector<std::string> text_lines = state_text_lines(r);
    // Only the heading is there, so the section is left out. A report with a state always has its
    // frames line and doesn't end here.
    if (lines.size() == 1 && items.empty() && text_lines.empty()) return {};
    StateBlock b{s0, false};
    for (const Item& it : items) b.text += "\n" + it.text;
    if (r.state) {
        std::vector<std::string> extra;
        if (r.state->gpu_census) extra.push_back(diag::one_line(*r.state->gpu_census, 200));
        if (r.state->gpu_system_mb) extra.push_back(fmt::format("System GPU memory {} MB", *r.state->gpu_system_mb));
        // An extra line goes in only while the block stays within 1100 characters, the limit
        // add_state applies when a crash reason is known. A line that is too long is passed over
        // and the next is still tried.
        for (const auto& line : extra)
            if (count(b.text) + 1 + count(line) <= 1100) b.text += "\n" + line;
    }
    for (const auto& line : text_lines) b.text += "\n" + line;
    return b;
}

// Recognises the lines made by state_text_lines by how they start. A text with another beginning
// is treated as a state line and cut together with those.
bool is_note_line(std::string_view line) {
    for (std::string_view p : {"Game socket to ", "Input: ", "Keyboard: ", "Core placement: ", "Note: "})
        if (line.starts_with(p)) return true;
    return false;
}

// "a\r\nb" gives "a" and "b", and an empty text gives one empty line. The views point into the
// given text, which must outlive them.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> out;
    for (;;) {
        std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        out.push_back(line);
        if (nl == std::string_view::npos) return out;
        text.remove_prefix(nl + 1);
    }
}

// Appends the state lines and the notes that fit; returns by how many
// characters the state lines passed 1100 before their cut.
std::size_t add_state(std::string& o, std::string_view block, bool why) {
    std::string_view b = pennon::trim_white_space_end(block);
    if (b.empty()) return 0;
    std::string state;
    std::vector<std::string_view> notes;
    for (std::string_view line : split_lines(b)) {
        if (is_note_line(line)) {
            notes.push_back(line);
        } else {
            if (!state.empty()) state += '\n';
            state += line;
        }
    }
    // Counted before the cut, since the return value tells how far the full text went over.
    std::size_t state_chars = count(state);
    o += cap(state, why ? 1100 : 1700);
    end_line(o);
    std::size_t room = less_floor(DESC_CHARS, count(o) + STATE_RESERVE), added = 0;
    for (std::string_view n : notes) {
        std::size_t c = count(n) + 1;
        // A note that doesn't fit is skipped whole, and a shorter one after it may still go in.
        if (c + added < room) {
            add_line(o, n);
            added += c;
        }
    }
    // State lines of 1250 characters return 150, which add_startup takes off its 1000, leaving
    // 850.
    return less_floor(state_chars, 1100);
}

void add_startup(std::string& o, const diag::Scan& d, bool why, std::size_t excess) {
    std::size_t room = less_floor(less_floor(DESC_CHARS, count(o)), STATE_RESERVE);
    // With a crash reason the section gets at most 500 and the excess plays no part, as the state
    // was already cut to 1100.
    room = why ? std::min<std::size_t>(room, 500) : std::min(room, less_floor(1000, excess));
    if (d.startup.empty() || room < 41) return;
    std::string section = "--- start-up ---\n";
    // The heading with its newline is 17 characters.
    std::size_t used = 17;
    bool any = false;
    for (const auto& raw : d.startup) {
        std::string line = diag::scrub_home(raw);
        std::size_t c = count(line) + 1;
        // Stops at the first line that doesn't fit, so the section shows an unbroken beginning of
        // the start-up.
        if (used + c > room) break;
        used += c;
        add_line(section, line);
        any = true;
    }
    // A heading without any line under it is not written.
    if (any) o += section;
}

void add_qe_stick(std::string& o, const diag::Scan& d) {
    std::size_t free = less_floor(DESC_CHARS, count(o) + 332);
    if (free < 201 || d.qe_stick.empty()) return;
    // Takes at most 1600, of which the heading with its newline uses 17.
    std::size_t q = std::min<std::size_t>(free, 1600), q1 = less_floor(q, 17);
    std::vector<std::string> lines;
    for (const auto& l : d.qe_stick) lines.push_back(diag::scrub_home(l));
    std::size_t others = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) others += count(lines[i]) + 1;
    // The first line gets what the others leave, but at least 55 percent, and never more than its
    // own length. With q1 = 1583, others of 400 leave it 1183; others of 1200 would leave 383, so
    // it gets 870.
    std::size_t first_limit = std::min(std::max(less_floor(q1, others), q1 * 55 / 100), count(lines[0]));
    std::string section = "--- QE stick ---\n";
    std::string first = cap(lines[0], first_limit);
    add_line(section, first);
    std::size_t r1 = less_floor(q1, count(first) + 1);
    const std::string *ticks = nullptr, *events = nullptr;
    // Starts at 1 because the first line is already written. The pointers stay valid as the list
    // no longer changes.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (!ticks && lines[i].find("QE stick (KX-223) ticks") != std::string::npos) ticks = &lines[i];
        if (!events && lines[i].find("QE stick (KX-223) events") != std::string::npos) events = &lines[i];
    }
    if (ticks) {
        // The ticks get what the events leave, but at least a quarter. With r1 = 800 and 700
        // characters of events, 99 would be left, so the limit is 200; one of these is kept for
        // the newline.
        std::size_t limit = std::max(r1 / 4, events ? less_floor(r1, count(*events) + 1) : r1);
        limit = less_floor(std::min(limit, count(*ticks) + 1), 1);
        std::string t = diag::newest_items_within(*ticks, " ", limit);
        add_line(section, t);
        r1 = less_floor(r1, count(t) + 1);
    }
    if (events) add_line(section, diag::newest_items_within(*events, "; ", less_floor(r1, 1)));
    o += section;
}

}  // namespace

void detail::add_log(std::string& o, const diag::Scan& d) {
    // The 12 is the length of the heading with its newline.
    std::size_t room = less_floor(DESC_CHARS, count(o) + 12);
    if (room < 40 || (d.engine.empty() && d.game.empty())) return;
    std::vector<std::string> game, engine;
    std::size_t g0 = 0;
    for (const auto& l : d.game) {
        game.push_back(diag::scrub_home(l));
        g0 += count(game.back()) + 1;
    }
    for (const auto& l : d.engine) engine.push_back(diag::scrub_home(l));
    // The engine lines may use what the game lines leave, and at least two thirds. With room for
    // 900, game lines of 200 leave 700, while game lines of 500 leave the engine 600.
    std::size_t e = std::min(room, std::max(less_floor(room, g0), room * 2 / 3));
    std::vector<std::string> picked_engine = diag::newest_fitting(engine, e);
    std::size_t engine_used = 0;
    for (const auto& l : picked_engine) engine_used += count(l) + 1;
    // Room the engine lines didn't use goes to the game lines: if they took 100 of 900, the game
    // may use 800. The engine is therefore picked first, though the game is printed first.
    std::vector<std::string> picked_game = diag::newest_fitting(game, less_floor(room, engine_used));
    o += "--- log ---\n";
    for (const auto& l : picked_game) add_line(o, l);
    for (const auto& l : picked_engine) add_line(o, l);
}

diag::Scan read_digest(const std::optional<std::string>& log_digest) {
    if (!log_digest) return {};
    // The limit is 4 x 1024 x 1024, so a small digest can't unpack into unlimited memory.
    std::string json = send::gunzip_prefix(*log_digest, 4194304);
    auto scan = diag::scan_from_json(json);
    // A missing or unreadable digest gives an empty scan, and the description is then built from
    // the report and the crash text alone.
    return scan ? std::move(*scan) : diag::Scan{};
}

std::string crash_description(const Report& r, const std::optional<std::string>& crash_text,
                              const std::optional<std::string>& log_digest) {
    diag::Scan d = read_digest(log_digest);
    std::string x = crash_part(r, crash_text);
    StateBlock b = state_block(r, d);
    std::string o;
    std::string t(pennon::trim_white_space_end(x));
    // Decides how the sections share the text. With a reason, crash, state lines and start-up are
    // limited to 1700, 1100 and 500; without one, to 1000, 1700 and 1000.
    bool why = diag::has_why(t);
    if (!t.empty()) {
        // Cuts the code, module and reason lines together with the crash text, which crash_part
        // has so far limited only by itself.
        o = cap(t, why ? 1700 : 1000);
        end_line(o);
    }
    std::size_t excess = b.empty ? 0 : add_state(o, b.text, why);
    add_startup(o, d, why, excess);
    // Shown only when there is no crash to describe, and before the log, which takes all the room
    // that remains.
    if (t.empty()) add_qe_stick(o, d);
    detail::add_log(o, d);
    // Trimmed first, so trailing blank space doesn't use up the limit.
    return cap(pennon::trim_white_space_end(o), DESC_CHARS);
}

}  // namespace pennon_reports::reportnow
