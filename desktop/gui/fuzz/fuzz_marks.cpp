// A marks file (or the "gpu-hung" note) as anything may have left it: every
// mark read writes back to text that reads as the same marks.
#include "desktop/gui/backend_trials/mark.hpp"
#include "desktop/gui/graphics/api_names.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto marks = pennon_gui::parse_marks(text, 12345);
    for (const auto& m : marks)
        if (m.api.empty() || m.times == 0) __builtin_trap();
    if (pennon_gui::parse_marks(pennon_gui::format_marks(marks), 0) != marks) __builtin_trap();
    (void)pennon_gui::note_summary(text, 1u << 30);
    return 0;
}
