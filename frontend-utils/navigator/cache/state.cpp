/*
 * Keeps the cache's books in memory and turns them into index text and back. decode() adds to what
 * the state already holds, so the same code serves a first load and a merge with another process's
 * index. make_room() only chooses what to evict; the caller then calls remove() for each key,
 * which keeps the byte total in step and marks the state dirty for the next index write. The state
 * takes no lock itself, so callers sharing one must hold theirs.
 */
#include "frontend-utils/navigator/cache/state.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "frontend-utils/navigator/cache/headers.hpp"

namespace pennon_navigator::cache {
namespace {

// The first two samples replace the built-in guess outright. After that a worse value moves the
// estimate by half the difference and a better one by a quarter, so it turns pessimistic faster
// than it recovers.
double sample_weight(std::uint32_t samples, bool larger) {
    if (samples < 2) return 1.0;
    return larger ? 0.5 : 0.25;
}

std::vector<std::string_view> split_at(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    for (;;) {
        const std::size_t at = s.find(sep, i);
        out.push_back(s.substr(i, at == s.npos ? s.npos : at - i));
        if (at == s.npos) return out;
        i = at + 1;
    }
}

std::optional<std::string> optional_field(std::string_view f) {
    if (f == "-") return std::nullopt;
    return std::string(f);
}

// An incomplete or unreadable line is skipped whole. A key already present is kept, so the first
// of two duplicates wins.
void decode_entry(State& s, std::string_view rest) {
    const auto f = split_at(rest, '\t');
    if (f.size() < 10) return;
    auto key = parse_number(f[0], 16);
    auto used = parse_number(f[1]), stored = parse_number(f[2]), lifetime = parse_number(f[3]),
         size = parse_number(f[4]);
    if (!key || !used || !stored || !lifetime || !size) return;
    if (s.entries.contains(*key)) return;
    Entry e;
    e.used = *used;
    e.stored = *stored;
    e.lifetime = *lifetime;
    e.size = *size;
    e.etag = optional_field(f[5]);
    e.last_modified = optional_field(f[6]);
    e.content_type = optional_field(f[7]);
    e.url = std::string(f[8]);
    e.final_url = std::string(f[9]);
    s.entries.emplace(*key, std::move(e));
}

}  // namespace

void Speed::latency_sample(double x) {
    const double w = sample_weight(samples, x > latency);
    latency += (x - latency) * w;
    if (samples != UINT32_MAX) ++samples;
}

void Speed::rate_sample(double s) {
    // Averages seconds per byte, not bytes per second, so that larger means slower here as it does
    // for latency. From 2,000,000 bytes/s (0.0000005 s) a later sample of 0.000001 s gives
    // 0.00000075 s, about 1,333,333 bytes/s.
    const double c = 1.0 / rate;
    const double w = sample_weight(samples, s > c);
    rate = 1.0 / (c + (s - c) * w);
    if (samples != UINT32_MAX) ++samples;
}

bool Speed::slow() const { return samples >= 3 && (latency > 0.02 || rate < 10000000.0); }

std::uint64_t unix_now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    return secs > 0 ? static_cast<std::uint64_t>(secs) : 0;
}

State State::fresh(std::uint64_t day) {
    State s;
    s.day = day;
    s.written = pennon_platform::now();
    return s;
}

void State::decode(std::string_view text) {
    std::vector<std::string_view> lines = split_at(text, '\n');
    // The text ends in a newline, which leaves one empty piece after the last line.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    for (auto& l : lines)
        if (l.ends_with('\r')) l.remove_suffix(1);
    // A different header means a format this code doesn't read, so nothing is taken from it.
    if (lines.empty() || lines[0] != index_header) return;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const auto space = line.find(' ');
        const std::string_view word = line.substr(0, space);
        const std::string_view rest = space == line.npos ? std::string_view() : line.substr(space + 1);
        if (word == "seen") {
            const auto parts = split_at(rest, ' ');
            if (parts.size() != 2) continue;
            auto key = parse_number(parts[0], 16);
            auto d = parse_number(parts[1]);
            if (key && d) seen[*key] = *d;
        } else if (word == "budget") {
            const auto parts = split_at(rest, ' ');
            if (parts.size() != 2) continue;
            auto d = parse_number(parts[0]);
            auto count = parse_number(parts[1]);
            // Bytes written on another day don't count against this one.
            if (d && count && *d == day) written_today = std::max(written_today, *count);
        } else if (word == "entry") {
            decode_entry(*this, rest);
        }
    }
}

std::string State::encode() const {
    std::string out = fmt::format("{}\nbudget {} {}\n", index_header, day, written_today);
    for (const auto& [key, d] : seen) out += fmt::format("seen {} {}\n", key_name(key), d);
    // The field order must match decode_entry(), where "-" stands for a missing optional field.
    for (const auto& [key, e] : entries)
        out += fmt::format("entry {}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\n", key_name(key), e.used, e.stored,
                           e.lifetime, e.size, e.etag.value_or("-"), e.last_modified.value_or("-"),
                           e.content_type.value_or("-"), e.url, e.final_url);
    return out;
}

// An empty list means it fits as it is; no value means that evicting every old enough entry still
// isn't enough.
std::optional<std::vector<std::uint64_t>> State::make_room(std::uint64_t key, std::uint64_t size, std::uint64_t budget,
                                                           std::uint64_t now) const {
    std::uint64_t old = 0;
    if (auto it = entries.find(key); it != entries.end()) old = it->second.size;
    // The old copy under the same key is replaced, so its bytes don't count: a total of 90 with an
    // old copy of 10 and a new one of 30 needs 110. The min keeps the subtraction from going below
    // zero.
    const std::uint64_t needed = size + total - std::min(old, size + total);
    if (needed <= budget) return std::vector<std::uint64_t>{};
    std::uint64_t excess = needed - budget;
    struct Candidate {
        std::uint64_t used, key, size;
    };
    std::vector<Candidate> candidates;
    for (const auto& [k, e] : entries)
        if (k != key && e.used + eviction_age < now) candidates.push_back({e.used, k, e.size});
    // Least recently used first; the key breaks ties so that the choice is repeatable.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.used != b.used) return a.used < b.used;
        if (a.key != b.key) return a.key < b.key;
        return a.size < b.size;
    });
    std::vector<std::uint64_t> out;
    for (const auto& c : candidates) {
        out.push_back(c.key);
        // With an excess of 20 and candidates of 15 and 10, the first leaves 5 to free and the
        // second covers it, so both go.
        if (c.size >= excess) return out;
        excess -= c.size;
    }
    return std::nullopt;
}

std::optional<Entry> State::remove(std::uint64_t key) {
    auto it = entries.find(key);
    if (it == entries.end()) return std::nullopt;
    Entry e = std::move(it->second);
    entries.erase(it);
    // Stops at zero, since an unsigned total would otherwise wrap to a huge number and make the
    // cache look full.
    total = total >= e.size ? total - e.size : 0;
    dirty = true;
    return e;
}

void State::remember(std::uint64_t key, std::uint64_t today_number) {
    // Only a new key can push one out; a known key just gets the new day.
    if (!seen.contains(key) && seen.size() >= seen_limit) {
        auto oldest = std::min_element(seen.begin(), seen.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
        seen.erase(oldest);
    }
    seen[key] = today_number;
    dirty = true;
}

}  // namespace pennon_navigator::cache
