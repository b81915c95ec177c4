// An event log line: whatever it holds, a line that reads as an event writes
// back to a line that reads as the same event; a whole log reads without
// failing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "frontend-utils/navigator/session/event.hpp"
#include "frontend-utils/navigator/session/recording.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pennon_navigator::session;
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (auto e = read_event(input)) {
        const std::string line = event_line(*e);
        auto again = read_event(line);
        if (!again) std::abort();
        // Texts that are not UTF-8 are written with replacements: compare the second round.
        if (event_line(*again) != line) std::abort();
    }
    (void)Recording::from_text("/nonexistent", input);
    return 0;
}
