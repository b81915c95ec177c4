// Marks files: reading, adding, removing and writing them whole.
#include "desktop/gui/backend_trials/backend_trials.hpp"

#include "base/log.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

namespace pennon_gui {

namespace {

constexpr const char* kTrialsTarget = "pennon_gui::backend_trials";

// A missing file and a failed read both give none, which `all_marks_at` treats as having no marks.
std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(s).str();
}

// Decodes each sequence to its code point, which lets it refuse overlong forms, surrogates and
// values above U+10FFFF as well as broken sequences.
bool valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so two bytes. A stray
        // continuation byte such as 0x80 fits no case and gives 0.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        // Keeps the lead byte's payload bits; each following byte adds six. 0xC3 0xA9 gives 3,
        // then (3 << 6) | 0x29, which is 0xE9.
        std::uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t k = 1; k < n; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d >> 6) != 0x2) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // 0xC0 0xAF would decode to 0x2F, which fits in one byte, so it is refused as overlong.
        if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n;
    }
    return true;
}

}  // namespace

std::uint64_t wall_seconds() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    // A clock set before 1970 gives 0; the cast to unsigned would turn a negative count into a
    // huge one.
    if (since.count() < 0) return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

// Joins the words with underscores, so the result holds no whitespace: " 1.2  beta 3 " gives
// "1.2_beta_3".
std::string build_of_version(std::string_view version) {
    std::string out;
    std::size_t i = 0;
    while (i < version.size()) {
        while (i < version.size() && std::isspace(static_cast<unsigned char>(version[i]))) ++i;
        std::size_t start = i;
        while (i < version.size() && !std::isspace(static_cast<unsigned char>(version[i]))) ++i;
        if (i > start) {
            if (!out.empty()) out += '_';
            out += version.substr(start, i - start);
        }
    }
    return out;
}

BackendTrials BackendTrials::for_build(const std::filesystem::path& parent, std::string_view version,
                                       TrialsClock clock) {
    BackendTrials trials(parent / "graphics", build_of_version(version), std::move(clock));
    std::error_code ec;
    std::filesystem::create_directories(trials.folder_, ec);
    // Without the folder the two bookkeeping steps are skipped, but the object still works, and
    // `write` tries to create the folder again.
    if (ec) {
        PENNON_WARN(kTrialsTarget, "Couldn't keep track of graphics backends: {}", ec.message());
        return trials;
    }
    trials.note_crashes();
    trials.count_session();
    return trials;
}

std::optional<Trial> BackendTrials::start_trial(std::string_view api) const {
    // The process id keeps players that run at the same time from sharing a trial file.
    auto path = folder_ / fmt::format("trial-{}-{}", ::getpid(), api);
    if (!register_trial_file(path)) return std::nullopt;
    return Trial(std::move(path));
}

std::vector<Mark> BackendTrials::all_marks_at(std::string_view kind, std::uint64_t now) const {
    auto text = read_whole_file(folder_ / std::string(kind));
    if (!text || !valid_utf8(*text)) return {};
    return parse_marks(*text, now);
}

std::vector<Mark> BackendTrials::marks(std::string_view kind, std::uint64_t now) const {
    auto all = all_marks_at(kind, now);
    // "worked" marks count whichever build made them; the other kinds count only for the current
    // build.
    if (kind == "worked") return all;
    std::erase_if(all, [&](const Mark& m) { return m.build != build_; });
    return all;
}

std::uint32_t BackendTrials::add(std::string_view kind, std::string_view api) const {
    const std::uint64_t now = clock_();
    // This filtered list is what gets written back, so adding a mark also drops other builds'
    // marks from the file, except for "worked".
    auto list = marks(kind, now);
    std::uint32_t times = 1;
    auto it = std::find_if(list.begin(), list.end(), [&](const Mark& m) { return m.api == api; });
    if (it != list.end()) {
        // Stops at the largest value, as wrapping to 0 would make a frequent mark look new.
        if (it->times < std::numeric_limits<std::uint32_t>::max()) ++it->times;
        it->at = now;
        it->runs_since = 0;
        it->drew_since = false;
        times = it->times;
    } else {
        list.push_back(Mark::new_(std::string(api), now, build_));
    }
    write(kind, list);
    return times;
}

void BackendTrials::remove(std::string_view kind, std::string_view api) const {
    auto list = marks(kind, clock_());
    const auto before = list.size();
    std::erase_if(list, [&](const Mark& m) { return m.api == api; });
    if (list.size() != before) write(kind, list);
}

// Replaces the file as a whole; an empty list is stored as no file at all.
void BackendTrials::write(std::string_view kind, const std::vector<Mark>& list) const {
    const auto path = folder_ / std::string(kind);
    std::error_code ignored;
    if (list.empty()) {
        std::filesystem::remove(path, ignored);
        return;
    }
    // Lies in the same folder as the target, so the rename stays on one file system and readers
    // find either the old list or the new one.
    const auto temporary = folder_ / fmt::format(".{}.{}.tmp", kind, ::getpid());
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (!ec) {
        const std::string text = format_marks(list);
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) ec = std::make_error_code(static_cast<std::errc>(errno ? errno : EIO));
        if (!ec) {
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            // Closing flushes what is still buffered, so a late write error shows before the
            // rename.
            out.close();
            if (!out) ec = std::make_error_code(std::errc::io_error);
        }
    }
    if (!ec) std::filesystem::rename(temporary, path, ec);
    if (!ec) return;
    std::filesystem::remove(temporary, ignored);
    std::error_code removed;
    // The old file goes too, since its marks no longer match the list that was to be kept.
    std::filesystem::remove(path, removed);
    const bool deleted = !removed || !std::filesystem::exists(path, ignored);
    PENNON_WARN(kTrialsTarget, "Graphics: couldn't keep `{}` ({}){}", kind, ec.message(),
                deleted ? "; it was deleted, so nothing it held is held" : " nor delete it");
}

bool BackendTrials::lost_often(std::string_view api) const {
    const auto list = marks("lost-often", clock_());
    return std::any_of(list.begin(), list.end(), [&](const Mark& m) { return m.api == api && in_force(m); });
}

std::vector<std::string> BackendTrials::driver_held() const {
    auto list = marks("driver-crashed", clock_());
    std::erase_if(list, [](const Mark& m) { return !in_force(m); });
    // Fewest crashes first, then the oldest: a backend marked once at 200 comes before one marked
    // twice at 100.
    std::stable_sort(list.begin(), list.end(),
                     [](const Mark& a, const Mark& b) { return std::pair(a.times, a.at) < std::pair(b.times, b.at); });
    std::vector<std::string> out;
    for (auto& m : list) out.push_back(m.api);
    return out;
}

}  // namespace pennon_gui
