/*
 * Turns a GpuNote into lines of "name=value" and back, and keeps the small process-wide state and
 * the time helpers that go with it. parse and text are a pair: a field added to one has to be
 * added to the other, or it is lost when a note is read, changed and written again. File access
 * goes through note_file and number formats through note_text, so this code deals only with which
 * fields there are and what a missing one means.
 */
#include "render/software/hybrid/notes/gpu_note.hpp"

#include <chrono>
#include <mutex>
#include <vector>

#include <fmt/format.h>

#include "render/software/hybrid/notes/note_file.hpp"
#include "render/software/hybrid/notes/note_text.hpp"

namespace pennon_render_software::hybrid {

namespace {

std::mutex counted_lock;
// Callers hold counted_lock for as long as they use the reference.
std::vector<std::filesystem::path>& counted_paths() {
    static std::vector<std::filesystem::path> paths;
    return paths;
}

}  // namespace

std::optional<GpuNote> GpuNote::parse(std::string_view text) {
    using namespace note_text;
    GpuNote note;
    const auto gpu = field(text, "gpu");
    const auto gpu_ms = field(text, "gpu_ms").and_then(parse_f32);
    const auto cpu_ms = field(text, "cpu_ms").and_then(parse_f32);
    const auto work = field(text, "work").and_then(parse_f64);
    const auto saved = field(text, "saved").and_then(parse_u64);
    // These five are required, so a damaged or cut-off note is dropped whole; the fields read
    // further down fall back to a default, except the session count.
    if (!gpu || !gpu_ms || !cpu_ms || !work || !saved) return std::nullopt;
    note.gpu = std::string(*gpu);
    note.gpu_ms = *gpu_ms;
    note.cpu_ms = *cpu_ms;
    note.work = *work;
    note.saved = *saved;
    // With hangs recorded, "sessions" holds a figure older versions skip
    // notes by; the real count is "hang_sessions".
    const auto hang_count = field(text, "hang_count").and_then(parse_u32);
    const auto sessions = field(text, hang_count ? "hang_sessions" : "sessions").and_then(parse_u32);
    if (!sessions) return std::nullopt;
    note.sessions = *sessions;
    // "hangs" is only read, as a fallback; text() writes "hang_count".
    note.hang_count = hang_count ? *hang_count : field(text, "hangs").and_then(parse_u32).value_or(0);
    note.gpu_fixed_ms = field(text, "gpu_fixed_ms").and_then(parse_f32);
    note.step = field(text, "step").and_then(parse_u32).value_or(0);
    return note;
}

std::string GpuNote::text() const {
    using note_text::shortest;
    // With 2 hangs and 5 sessions this writes sessions=1000, hang_count=2 and hang_sessions=5, and
    // parse takes the 5 back. clean_key keeps a line break in the GPU's name from starting a field
    // of its own.
    std::string out =
        fmt::format("gpu={}\ngpu_ms={}\ncpu_ms={}\nwork={}\nsaved={}\nsessions={}\n", note_text::clean_key(gpu),
                    shortest(gpu_ms), shortest(cpu_ms), shortest(work), saved, hang_count != 0 ? 1000 : sessions);
    if (gpu_fixed_ms) out += fmt::format("gpu_fixed_ms={}\n", shortest(*gpu_fixed_ms));
    if (hang_count != 0) out += fmt::format("hang_count={}\nhang_sessions={}\n", hang_count, sessions);
    if (step != 0) out += fmt::format("step={}\n", step);
    return out;
}

std::optional<GpuNote> GpuNote::read(const std::filesystem::path& path) {
    const auto text = read_note_file(path);
    if (!text) return std::nullopt;
    return parse(*text);
}

std::expected<void, std::error_code> GpuNote::write(const std::filesystem::path& path) const {
    return write_note_file(path, text());
}

bool GpuNote::first_in_process(const std::filesystem::path& path) {
    // The lock covers both the search and the insertion, so of two threads asking about one path
    // just one gets true.
    std::lock_guard lock(counted_lock);
    auto& paths = counted_paths();
    for (const auto& p : paths) {
        if (same_note_path(p, path)) return false;
    }
    paths.push_back(path);
    return true;
}

std::string date(std::uint64_t unix_seconds) {
    // Days to the proleptic Gregorian calendar (Howard Hinnant's civil_from_days).
    const std::uint64_t days = unix_seconds / 86400;
    const std::uint64_t z = days + 719468;
    const std::uint64_t era = z / 146097;
    const std::uint64_t doe = z - era * 146097;
    const std::uint64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::uint64_t year = yoe + era * 400;
    const std::uint64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::uint64_t mp = (5 * doy + 2) / 153;
    const std::uint64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::uint64_t month = mp < 10 ? mp + 3 : mp - 9;
    // Years are counted from March here, which puts a leap day at the very end, so January and
    // February still carry the previous year. For day 11016, doy is 365, mp is 11 and year is
    // 1999; that gives day 29 of month 2, and the step to 2000 makes it 2000-02-29.
    if (month <= 2) ++year;
    return fmt::format("{:04}-{:02}-{:02}", year, month, day);
}

std::uint64_t unix_seconds_now() { return unix_ms_now() / 1000; }

std::uint64_t unix_ms_now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    // A clock set before 1970 gives a negative count, which the cast would turn into a huge one.
    return ms > 0 ? static_cast<std::uint64_t>(ms) : 0;
}

}  // namespace pennon_render_software::hybrid
