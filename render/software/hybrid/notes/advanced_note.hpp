#pragma once
// The advanced-blend note ("gpu-advanced-blends"): how far the device's
// advanced blend equations got in their self-check and their watched first
// sessions, kept per GPU, driver, memory, app and system.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace pennon_render_software::hybrid::advanced_note {

enum class Step : std::uint8_t { Unchecked, Checking, Trying, Passed, Failed };
// "unchecked", "checking", "trying", "passed", "failed".
std::string_view step_word(Step step);

struct Note {
    std::string key;
    std::string why;
    std::uint32_t timeouts = 0;
    Step step = Step::Unchecked;

    Note() = default;
    // A new note of that key: unchecked, no timeouts, no why.
    explicit Note(std::string note_key) : key(std::move(note_key)) {}

    static std::optional<Note> parse(std::string_view text);
    std::string text() const;
    // None when missing or unreadable.
    static std::optional<Note> read(const std::filesystem::path& path);
    std::expected<void, std::error_code> write(const std::filesystem::path& path) const;
    friend bool operator==(const Note&, const Note&) = default;
};

// The self-check's answer.
struct Answer {
    enum class Kind : std::uint8_t { NoAnswer, Failure, Pass };
    Kind kind = Kind::NoAnswer;
    std::string message;  // the failure's
};

// The note failed, with why.
Note failed(Note note, std::string reason);
// The self-check is about to run.
Note checking(Note note);
// The self-check answered; `trial_follows`: a pass is watched first.
Note checked(Note note, const Answer& answer, bool trial_follows);

// The open trial window of the trial note at `path`: the Unix ms it opened
// and the process id; none when no window is open or there is no note.
std::optional<std::pair<std::uint64_t, std::uint32_t>> window_left_open(const std::filesystem::path& path);

// "{device key} | app {} | os {}", "-" for a system text not given.
std::string advanced_key(std::string_view device_key, std::string_view version, std::optional<std::string_view> system);

}  // namespace pennon_render_software::hybrid::advanced_note
