// The per-device note readers over arbitrary bytes: a note read and written
// again reads back as the same note, and a trial note never holds more runs
// than its strikes allow.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "render/software/hybrid/notes/advanced_note.hpp"
#include "render/software/hybrid/notes/gpu_note.hpp"
#include "render/software/hybrid/notes/note_text.hpp"
#include "render/software/hybrid/notes/trial_note.hpp"

namespace hy = pennon_render_software::hybrid;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (auto note = hy::gpu_trial::Note::parse(text)) {
        if (note->held > hy::gpu_trial::cap(note->strikes)) std::abort();
        const auto again = hy::gpu_trial::Note::parse(note->text());
        if (!again || again->text() != note->text()) std::abort();
    }
    if (auto note = hy::advanced_note::Note::parse(text)) {
        const auto again = hy::advanced_note::Note::parse(note->text());
        if (!again || again->text() != note->text()) std::abort();
    }
    if (auto note = hy::GpuNote::parse(text)) {
        // Texts compare where the floats may be NaN.
        const auto again = hy::GpuNote::parse(note->text());
        if (!again || again->text() != note->text()) std::abort();
    }
    (void)hy::note_text::parse_f64(text);
    (void)hy::note_text::parse_u64(text);
    return 0;
}
