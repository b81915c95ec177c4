/*
 * Condenses a log's head and tail into the bounded lists of a Scan. from_log first runs
 * scan_startup over the head for graphics start-up lines, then sends the tail's records through
 * MainPass, which keeps sliding windows and lets assemble choose what goes into the digest. Both
 * passes call note_kept, so head and tail may overlap: equal texts are listed once, and newer tail
 * values replace older ones. from_log doesn't call scrub, so a caller has to run it before the
 * digest leaves the machine.
 */
#include "base/text.hpp"
#include "desktop/reports/chars.hpp"
#include "desktop/reports/diag.hpp"
#include "desktop/reports/scrub.hpp"
#include "desktop/reports/text_ops.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <deque>

namespace pennon_reports::diag {

namespace {

// Compared with lowercased text, so an entry with a capital letter would not match. They match
// inside longer words as well.
constexpr std::array<std::string_view, 24> STARTUP_MARKERS{
    "using graphics api",
    "gpu:",
    "saved choices",
    "graphics apis to try",
    "graphics marks",
    "multisample",
    "blind fix",
    "kx-",
    "present mode",
    "fetch",
    "router",
    "memory is tight",
    "display hdr",
    "lower resolution",
    "drawing smaller",
    "big blurs",
    "gpu-hung",
    "raster threads",
    "unverified",
    "rule",
    "display clock",
    "display refreshes",
    "gl start-up",
    "advanced blends",
};

constexpr std::array<std::string_view, 8> DECIDING_MARKERS{
    "advanced blends", "gl start-up",     "framebuffer fetch",  "multisample", "msaa",
    "drawing at",      "drawing smaller", "using graphics api",
};

std::optional<double> read_number(std::string_view s) {
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || p != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

// "10:02:03" gives 36123 and "+12.5" gives 12.5. The placeholder "--:--:--" gives nothing, so such
// a record leaves last_time alone.
std::optional<double> seconds_of(std::string_view record) {
    std::string_view t = record.substr(0, record.find(' '));
    if (t.starts_with('+')) return read_number(t.substr(1));
    double parts[3];
    for (int k = 0; k < 3; ++k) {
        std::size_t colon = t.find(':');
        if (colon == std::string_view::npos && k < 2) return std::nullopt;
        auto v = read_number(t.substr(0, colon));
        if (!v) return std::nullopt;
        parts[k] = *v;
        t = colon == std::string_view::npos ? std::string_view{} : t.substr(colon + 1);
    }
    return parts[0] * 3600 + parts[1] * 60 + parts[2];
}

// Skips time and level, the first two space-separated words that entries puts in front of an
// engine message.
std::string_view message_of(std::string_view record) {
    std::size_t a = record.find(' ');
    if (a == std::string_view::npos) return {};
    std::size_t b = record.find(' ', a + 1);
    if (b == std::string_view::npos) return {};
    return record.substr(b + 1);
}

std::optional<std::uint64_t> byte_count(std::string_view s) {
    if (s.starts_with('+')) s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    std::uint64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || p != s.data() + s.size()) return std::nullopt;
    return v;
}

struct SwfLoad {
    std::string address;
    std::uint64_t size;
};

SwfLoad swf_load(std::string_view after) {
    std::string_view t = pennon::trim_white_space(after);
    // Searching from the end keeps a bracket inside the name: "a (b).swf (1234 bytes)" splits into
    // "a (b).swf" and 1234. An unreadable or overflowing size counts as 0.
    std::size_t open = t.rfind(" (");
    if (open == std::string_view::npos) return {clean_url(t), 0};
    std::string_view rest = t.substr(open + 2);
    std::uint64_t size = 0;
    if (rest.ends_with(" bytes)")) size = byte_count(rest.substr(0, rest.size() - 7)).value_or(0);
    return {clean_url(t.substr(0, open)), size};
}

void scan_startup(Scan& scan, std::string_view head, bool tail_inside) {
    bool done = false, after_first = false;
    int counter = 0;
    for (const Entry& e : entries(head, false)) {
        if (!e.from_engine) continue;
        // When the tail holds the whole file, the main pass will meet the later records itself.
        // Otherwise the head is read to its end, so that note_kept also sees what the tail misses.
        if (!tail_inside && done) break;
        scan.note_kept(e.text);
        if (done) continue;
        std::string lower = pennon::ascii_lowercase(e.text);
        if (after_first) {
            if (lower.find("display clock") != std::string::npos) {
                scan.startup.push_back(one_line(e.text, 300));
                done = true;
            } else if (++counter >= 201) {
                // The display clock line can come after the first movie frame; the search for it
                // gives up at the 201st record without it.
                done = true;
            }
            continue;
        }
        if (std::ranges::any_of(STARTUP_MARKERS,
                                [&](std::string_view m) { return lower.find(m) != std::string::npos; }))
            scan.startup.push_back(one_line(e.text, 300));
        if (lower.find("first movie frame") != std::string::npos) {
            after_first = true;
            counter = 0;
        }
    }
}

struct MainPass {
    std::deque<std::string> engine, game;
    std::size_t game_chars = 0;
    std::deque<SwfLoad> swfs;
    std::uint64_t engine_count = 0;
    double last_time = 0;
    std::uint64_t qe_count = 0;
    std::optional<double> qe_time;

    // Counts one extra character for each record. Records of 7000 and 6000 characters make 13002,
    // so the older goes and 6001 remain. The newest stays even when it alone is over the budget.
    void game_record(std::string text) {
        game_chars += chars::count(text) + 1;
        game.push_back(std::move(text));
        while (game_chars > 12000 && game.size() >= 2) {
            game_chars -= chars::count(game.front()) + 1;
            game.pop_front();
        }
    }

    void engine_record(Scan& scan, const std::string& text) {
        ++engine_count;
        std::optional<double> t = seconds_of(text);
        if (t) last_time = *t;
        std::string_view msg = message_of(text);
        // A match overwrites the one before, so the newest stays; the record still goes on to the
        // engine list.
        if (msg.starts_with("Last ") && msg.find(" s: ") != std::string_view::npos) scan.summary = one_line(msg, 300);
        if (msg.starts_with("Self-report")) scan.gc = one_line(msg, 300);
        if (msg.starts_with("QE stick (KX-223) ")) {
            std::string value = one_line(text, 6200);
            std::string_view after = msg.substr(18);
            if (after.starts_with("ticks") || after.starts_with("events")) {
                // At most two follow-up lines join a header, and none without one. A new header
                // replaces the whole group.
                if (scan.qe_stick.size() == 1 || scan.qe_stick.size() == 2) scan.qe_stick.push_back(std::move(value));
            } else {
                scan.qe_stick = {std::move(value)};
                qe_count = engine_count;
                qe_time = t;
            }
            return;
        }
        scan.note_kept(text);
        if (std::size_t at = msg.find("Loaded SWF: "); at != std::string_view::npos) {
            swfs.push_back(swf_load(msg.substr(at + 12)));
            if (swfs.size() > 40) swfs.pop_front();
            return;
        }
        engine.push_back(one_line(text, 300));
        if (engine.size() > 120) engine.pop_front();
    }

    void assemble(Scan& scan) {
        scan.engine.assign(engine.begin(), engine.end());
        scan.game.assign(std::make_move_iterator(game.begin()), std::make_move_iterator(game.end()));
        if (swfs.size() <= 4) {
            for (const SwfLoad& s : swfs) scan.swfs.push_back(s.address);
        } else {
            std::size_t best = 0;
            // Only loads older than the last four compete, and >= lets the later of two equal
            // sizes win. With six loads, 0 and 1 compete and 2 to 5 are listed anyway.
            for (std::size_t i = 0; i + 4 < swfs.size(); ++i)
                if (swfs[i].size >= swfs[best].size) best = i;
            scan.swfs.push_back(swfs[best].address);
            for (std::size_t i = swfs.size() - 4; i < swfs.size(); ++i) scan.swfs.push_back(swfs[i].address);
        }
        if (!scan.qe_stick.empty()) {
            bool fresh;
            if (qe_time) {
                // Clock times wrap at midnight: a header at 23:59:00 (86340) and a last record at
                // 00:01:00 (60) differ by -86280, which becomes 120 and counts as fresh.
                double age = std::fmod(last_time - *qe_time, 86400.0);
                if (age < 0) age += 86400.0;
                fresh = age <= 300.0;
            } else {
                // Without a readable header time, age is counted in engine records.
                fresh = engine_count - qe_count <= 120;
            }
            if (!fresh) scan.qe_stick.clear();
        }
    }
};

}  // namespace

void keep_newest(std::vector<std::string>& list, std::string text, std::size_t limit) {
    // A repeat keeps its old place in the list and doesn't become the newest.
    if (std::ranges::find(list, text) != list.end()) return;
    list.push_back(std::move(text));
    if (list.size() > limit) list.erase(list.begin());
}

int deciding_first(std::string_view line) {
    std::string lower = pennon::ascii_lowercase(line);
    return std::ranges::any_of(DECIDING_MARKERS, [&](std::string_view m) { return lower.find(m) != std::string::npos; })
               ? 0
               : 1;
}

void Scan::note_kept(std::string_view record) {
    std::size_t a = record.find(' ');
    if (a == std::string_view::npos) return;
    std::size_t b = record.find(' ', a + 1);
    if (b == std::string_view::npos) return;
    std::string_view rest = record.substr(b + 1);
    // Leaves out the level: "10:02:03 INFO Drawing at 50" becomes "10:02:03 Drawing at 50".
    auto value = [&] { return one_line(fmt::format("{} {}", record.substr(0, a), rest), 220); };
    if (rest.starts_with("Frames go to the ") || rest.starts_with("Frames stay on the "))
        keep_newest(decisions, value(), 3);
    else if (rest.starts_with("Drawing at ")) scale_step = value();
    else if (rest.starts_with("Couldn't draw with ")) keep_newest(backend_failures, value(), 2);
    else if (rest.starts_with("GL present check ")) present_check = value();
}

Scan Scan::from_log(std::string_view head, std::string_view tail, bool tail_inside) {
    Scan scan;
    // Has to come before the tail pass, so that a later scale step or present check overwrites the
    // head's.
    scan_startup(scan, head, tail_inside);
    MainPass pass;
    for (Entry& e : entries(tail, tail_inside)) {
        if (e.from_engine) pass.engine_record(scan, e.text);
        else pass.game_record(std::move(e.text));
    }
    pass.assemble(scan);
    // Moves the deciding lines to the front; the stable sort keeps log order within both groups.
    if (scan.startup.size() >= 2)
        std::ranges::stable_sort(scan.startup, {}, [](const std::string& l) { return deciding_first(l); });
    return scan;
}

void Scan::scrub() {
    // A new text member of Scan has to be added to one of these loops, else it skips scrub_home.
    for (auto* list : {&startup, &engine, &game, &swfs, &decisions, &backend_failures, &qe_stick})
        for (std::string& line : *list) line = scrub_home(line);
    for (auto* text : {&summary, &gc, &scale_step, &present_check})
        if (*text) **text = scrub_home(**text);
}

}  // namespace pennon_reports::diag
