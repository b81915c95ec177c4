#pragma once
// The log digest of a report: what a long game log says about graphics,
// speed and the game, each part bounded in count and length.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"

namespace pennon_reports::diag {

// One record of a log text.
struct Entry {
    std::string text;  // "{time} {level} {message}" for the engine, the message for the game
    bool from_engine = true;
    bool operator==(const Entry&) const = default;
};

// The records of a log text in log order; `skip_first` drops the first line
// (a tail that starts inside the file begins with the cut-off end of a line).
std::vector<Entry> entries(std::string_view text, bool skip_first);

struct Scan {
    std::vector<std::string> startup, engine, game;
    std::optional<std::string> summary, gc;
    std::vector<std::string> swfs, decisions;
    std::optional<std::string> scale_step;
    std::vector<std::string> backend_failures, qe_stick;
    std::optional<std::string> present_check;
    bool operator==(const Scan&) const = default;

    // `tail_inside`: the file was longer than the tail that was read.
    static Scan from_log(std::string_view head, std::string_view tail, bool tail_inside);
    // Files an engine record's text under the renderer's decisions, scale
    // step, backend failures or present check when it is one of those.
    void note_kept(std::string_view record);
    // Every text through scrub_home: the digest leaves the machine whole, and
    // log lines carry home folders, queries and credential headers.
    void scrub();
    // Compact JSON; empty when writing fails.
    std::string to_bytes() const;
};

std::expected<Scan, pennon::Error> scan_from_json(std::string_view bytes);

// Appends `text` unless an equal text is listed; the oldest goes past `limit`.
void keep_newest(std::vector<std::string>& list, std::string text, std::size_t limit);
// 0 for a start-up line that records a deciding graphics choice, else 1.
int deciding_first(std::string_view line);

}  // namespace pennon_reports::diag
