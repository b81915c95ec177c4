/*
 * Converts the trial note between its text lines and a Note, and works out how many runs a strike
 * count holds. parse rejects the whole note when a required line is missing or a number is bad,
 * and brings older layouts to the same strikes and held pair, so callers see one form.
 */
#include "render/software/hybrid/notes/trial_note.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "render/software/hybrid/notes/note_file.hpp"
#include "render/software/hybrid/notes/note_text.hpp"

namespace pennon_render_software::hybrid::gpu_trial {

std::uint32_t cap(std::uint32_t strikes) {
    if (strikes == 0) return 0;
    // Returning early also keeps the shift below the width of the type; 7 strikes give 1 << 6,
    // already 64.
    if (strikes > 7) return 64;
    return std::min<std::uint32_t>(std::uint32_t{1} << (strikes - 1), 64);
}

std::optional<Note> Note::parse(std::string_view text) {
    using namespace note_text;
    Note note;
    const auto open = field(text, "open");
    const auto pid = field(text, "pid");
    // A window is judged by its time and process id together, so one without the other makes the
    // note unreadable.
    if (open.has_value() != pid.has_value()) return std::nullopt;
    if (open) {
        const auto at = parse_u64(*open);
        const auto id = parse_u32(*pid);
        if (!at || !id) return std::nullopt;
        note.open = std::make_pair(*at, *id);
    }
    const auto strikes = field(text, "strikes");
    if (!strikes) return std::nullopt;
    const auto s = parse_u32(*strikes);
    if (!s) return std::nullopt;
    note.strikes = *s;
    if (const auto held = field(text, "held")) {
        const auto h = parse_u64(*held);
        if (!h) return std::nullopt;
        note.held = static_cast<std::uint32_t>(std::min<std::uint64_t>(*h, std::numeric_limits<std::uint32_t>::max()));
    } else if (note.strikes == 1) {
        // Older notes: one strike waited one run ("waited=1" once it had).
        const auto waited = field(text, "waited");
        if (!waited) return std::nullopt;
        note.held = *waited == "1" ? 0 : 1;
    } else if (note.strikes >= 2) {
        // Older notes counted the runs held so far instead.
        std::uint64_t runs = 0;
        if (const auto line = field(text, "runs")) {
            const auto r = parse_u64(*line);
            if (!r) return std::nullopt;
            runs = *r;
        }
        // With strikes=3 and runs=1, cap gives 4 and 3 runs are left; with no runs line all 4 are.
        const std::uint64_t whole = cap(note.strikes);
        note.held = runs > std::numeric_limits<std::uint32_t>::max() || runs >= whole
                        ? 0
                        : static_cast<std::uint32_t>(whole - runs);
    }
    // An edited or damaged note can't hold longer than its strikes allow, and zero strikes hold
    // nothing.
    note.held = std::min(note.held, cap(note.strikes));
    const auto key = field(text, "key");
    if (!key) return std::nullopt;
    note.key = std::string(*key);
    return note;
}

std::string Note::text() const {
    std::string out = fmt::format("key={}\nstrikes={}\nheld={}\n", note_text::clean_key(key), strikes, held);
    if (open) out += fmt::format("open={}\npid={}\n", open->first, open->second);
    return out;
}

std::expected<void, std::error_code> write_atomic(const std::filesystem::path& path, std::string_view text) {
    return write_note_file(path, text);
}

std::string trial_key(std::string_view app_build, std::string_view adapter_name, std::string_view driver_info,
                      std::string_view system) {
    // Cleaned here as well as in text(), so the key read back from the note equals this one; a
    // line break left in would make every note look like another system's.
    return note_text::clean_key(
        fmt::format("app {} | gpu {} | driver {} | os {}", app_build, adapter_name, driver_info, system));
}

}  // namespace pennon_render_software::hybrid::gpu_trial
