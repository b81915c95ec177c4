// The cache's index decoder: whatever a file holds, what it decodes to
// encodes and decodes to the same state.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "frontend-utils/navigator/cache/state.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using pennon_navigator::cache::State;
    const std::string input(reinterpret_cast<const char*>(data), size);
    State a = State::fresh(20000);
    a.decode(input);
    // Texts holding a tab or line break are never stored: leave such states out.
    for (const auto& [key, e] : a.entries)
        for (const auto* t : {&e.url, &e.final_url})
            if (t->find_first_of("\t\r\n") != std::string::npos) return 0;
    State b = State::fresh(20000);
    b.decode(a.encode());
    if (a.entries != b.entries || a.seen != b.seen || a.written_today != b.written_today) std::abort();
    return 0;
}
