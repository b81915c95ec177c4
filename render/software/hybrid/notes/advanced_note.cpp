/*
 * Keeps the advanced-blend note as four key=value lines and computes its step changes. The
 * functions that change a step take a note by value and answer the new one without touching the
 * disk, so a caller must write the result for the next run to see it. A helper reads the separate
 * trial note for a window that was left open.
 */
#include "render/software/hybrid/notes/advanced_note.hpp"

#include <array>
#include <limits>

#include <fmt/format.h>

#include "render/software/hybrid/notes/note_file.hpp"
#include "render/software/hybrid/notes/note_text.hpp"
#include "render/software/hybrid/notes/trial_note.hpp"

namespace pennon_render_software::hybrid::advanced_note {

namespace {
// Indexed by the value of Step, in both directions: the order must match the enum, and a word
// changed here makes notes already on disk unreadable.
constexpr std::array<std::string_view, 5> kStepWords = {"unchecked", "checking", "trying", "passed", "failed"};
}

std::string_view step_word(Step step) { return kStepWords[static_cast<std::size_t>(step)]; }

std::optional<Note> Note::parse(std::string_view text) {
    using namespace note_text;
    const auto key = field(text, "key");
    const auto step = field(text, "step");
    const auto timeouts = field(text, "timeouts").and_then(parse_u32);
    // A missing key, step or count, or a step word that isn't in the table, voids the whole note;
    // a missing `why` just reads as empty.
    if (!key || !step || !timeouts) return std::nullopt;
    Note note{std::string(*key)};
    bool known = false;
    for (std::size_t i = 0; i < kStepWords.size(); ++i) {
        if (*step == kStepWords[i]) {
            note.step = static_cast<Step>(i);
            known = true;
        }
    }
    if (!known) return std::nullopt;
    note.timeouts = *timeouts;
    note.why = std::string(field(text, "why").value_or(""));
    return note;
}

std::string Note::text() const {
    // `why` can carry free text such as a driver's message, so it gets the same cleaning as the
    // key before it goes on its line.
    return fmt::format("key={}\nstep={}\ntimeouts={}\nwhy={}\n", note_text::clean_key(key), step_word(step), timeouts,
                       note_text::clean_key(why));
}

std::optional<Note> Note::read(const std::filesystem::path& path) {
    const auto text = read_note_file(path);
    if (!text) return std::nullopt;
    return parse(*text);
}

std::expected<void, std::error_code> Note::write(const std::filesystem::path& path) const {
    return gpu_trial::write_atomic(path, text());
}

Note failed(Note note, std::string reason) {
    note.step = Step::Failed;
    note.why = std::move(reason);
    return note;
}

Note checking(Note note) {
    note.step = Step::Checking;
    return note;
}

Note checked(Note note, const Answer& answer, bool trial_follows) {
    switch (answer.kind) {
        case Answer::Kind::Failure:
            return failed(std::move(note), fmt::format("its self-check failed: {}", answer.message));
        case Answer::Kind::Pass: note.step = trial_follows ? Step::Trying : Step::Passed; return note;
        case Answer::Kind::NoAnswer: break;
    }
    // The first check without an answer goes back to Unchecked, so a later run may try again. With
    // one timeout already noted, the next makes the count 2 and the step Failed. A pass in between
    // doesn't reset the count.
    if (note.timeouts == 0) {
        note.step = Step::Unchecked;
        note.timeouts = 1;
        return note;
    }
    // Stays at the largest value instead of wrapping to 0, which would read as no timeouts at all.
    const std::uint32_t count =
        note.timeouts == std::numeric_limits<std::uint32_t>::max() ? note.timeouts : note.timeouts + 1;
    note.timeouts = count;
    return failed(std::move(note), fmt::format("its self-check got no answer from the GPU {} times", count));
}

std::optional<std::pair<std::uint64_t, std::uint32_t>> window_left_open(const std::filesystem::path& path) {
    const auto text = read_note_file(path);
    if (!text) return std::nullopt;
    const auto note = gpu_trial::Note::parse(*text);
    if (!note) return std::nullopt;
    return note->open;
}

std::string advanced_key(std::string_view device_key, std::string_view version,
                         std::optional<std::string_view> system) {
    // Cleaned here as well as in text(), because this key is compared for equality with the one
    // read back from a note.
    return note_text::clean_key(fmt::format("{} | app {} | os {}", device_key, version, system.value_or("-")));
}

}  // namespace pennon_render_software::hybrid::advanced_note
