// The Stage3D natives under fuzzing: each input runs Stage3DFuzz.swf in a
// headless player over a recording context, which checks that every command
// it gets stays inside what it made. Script errors are caught by the driver;
// a crash, a sanitizer report, a host error or a command outside the
// context's resources is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/avm2/flash/avm2_side.hpp"
#include "core/avm2/flash/tests/recording_context3d.hpp"
#include "core/loading/tests/headless.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < size && i < 4096; ++i) {
        hex += digits[data[i] >> 4];
        hex += digits[data[i] & 15];
    }
    auto log = std::make_shared<flash_test::RecordingLog>();
    log->record = false;
    pennon_loading::testing::HeadlessOptions options;
    options.movie = STAGE3D_FUZZ_MOVIE;
    options.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
    options.parameters = {{"ops", hex}};
    options.renderer = [log](std::uint32_t, std::uint32_t) -> std::unique_ptr<pennon_render::RenderBackend> {
        return std::make_unique<flash_test::RecordingRenderer>(
            log, std::deque<flash_test::Outcome>{flash_test::Outcome::Made});
    };
    options.read_pixels = [](pennon_render::RenderBackend&) { return std::vector<std::uint8_t>(); };
    bool finished = false;
    options.trace = [&](std::string_view line) {
        if (std::getenv("STAGE3D_FUZZ_TRACE")) std::fprintf(stderr, "trace: %.*s\n", int(line.size()), line.data());
        finished = finished || line.starts_with("steps ");
    };
    auto opened = pennon_loading::testing::Headless::open(options);
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.error().c_str());
        std::abort();
    }
    (*opened)->step();
    if (!finished) {
        std::fprintf(stderr, "the driver stopped early\n");
        std::abort();
    }
    for (const auto& f : log->faults) std::fprintf(stderr, "outside what was made: %s\n", f.c_str());
    if (!log->faults.empty()) std::abort();
    return 0;
}
