// The BitmapData natives under fuzzing: each input runs BitmapFuzz.swf in a
// headless player, which calls one member per step with rectangles, points,
// sizes, channels and colours read from the input. Script errors are caught
// by the driver; a crash, a sanitizer report or a host error is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/avm2/flash/avm2_side.hpp"
#include "core/loading/tests/headless.hpp"
#include "memory/memory_ceiling.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Bitmaps the size rules allow can reach 2 GB: a memory ceiling makes the
    // large ones refused (#2015), as on a player with its ceiling set.
    static const bool ceiling = (pennon_memory::memory_ceiling::set_limit(std::uint64_t{768} << 20), true);
    (void)ceiling;
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < size && i < 4096; ++i) {
        hex += digits[data[i] >> 4];
        hex += digits[data[i] & 15];
    }
    pennon_loading::testing::HeadlessOptions options;
    options.movie = BITMAP_FUZZ_MOVIE;
    options.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
    options.parameters = {{"ops", hex}};
    bool finished = false;
    // BITMAP_FUZZ_TRACE shows the driver's lines (built with -D fuzz_trace it
    // traces every error it catches).
    options.trace = [&](std::string_view line) {
        if (std::getenv("BITMAP_FUZZ_TRACE")) std::fprintf(stderr, "trace: %.*s\n", int(line.size()), line.data());
        finished = finished || line.starts_with("steps ");
    };
    auto opened = pennon_loading::testing::Headless::open(options);
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.error().c_str());
        std::abort();
    }
    (*opened)->step();
    // The driver catches every script error: a run that stops early met an
    // uncatchable one.
    if (!finished) std::abort();
    return 0;
}
