// pennon_harness MOVIE FRAMES OUT_DIR [streaming|delayed|blocking]
// pennon_harness --trace MOVIE FRAMES
// Loads the movie, runs FRAMES frames on a fake clock at its rate and writes
// each picture as OUT_DIR/frame_NNNN.png; with --trace it runs the movie's
// ActionScript 1/2 and prints the scripts' trace lines on stdout instead. A
// movie that can't be loaded gives its load error on stderr and exit status 1.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "base/log_writer.hpp"
#include "core/avm1/player_side.hpp"
#include "core/loading/tests/headless.hpp"

namespace {

// The log on stderr, so that stdout holds the trace lines alone.
class StderrLog final : public pennon::log::Writer {
public:
    void write(const pennon::log::Record& r) override {
        std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(r.target.size()), r.target.data(),
                     static_cast<int>(r.message.size()), r.message.data());
    }
};

int trace_mode(int argc, char** argv) {
    pennon::log::remove_writer(pennon::log::standard_output_writer());
    pennon::log::add_writer(std::make_shared<StderrLog>());
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s --trace MOVIE FRAMES\n", argv[0]);
        return 2;
    }
    pennon_loading::testing::HeadlessOptions options;
    options.movie = argv[2];
    options.avm1 = [] { return std::make_unique<pennon_core::avm1::PlayerAvm1Side>(); };
    options.on_trace = [](std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    };
    const long frames = std::strtol(argv[3], nullptr, 10);
    auto opened = pennon_loading::testing::Headless::open(options);
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.error().c_str());
        return 1;
    }
    for (long i = 0; i < frames; ++i) (*opened)->step();
    std::fflush(stdout);
    pennon::log::flush();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--trace") return trace_mode(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s MOVIE FRAMES OUT_DIR [streaming|delayed|blocking]\n", argv[0]);
        return 2;
    }
    pennon_loading::testing::HeadlessOptions options;
    options.movie = argv[1];
    const long frames = std::strtol(argv[2], nullptr, 10);
    const std::filesystem::path out = argv[3];
    if (argc > 4) {
        const std::string b = argv[4];
        if (b == "delayed") options.behavior = pennon_core::LoadBehavior::Delayed;
        else if (b == "blocking") options.behavior = pennon_core::LoadBehavior::Blocking;
        else if (b != "streaming") {
            std::fprintf(stderr, "unknown load behaviour: %s\n", b.c_str());
            return 2;
        }
    }
    auto opened = pennon_loading::testing::Headless::open(options);
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.error().c_str());
        return 1;
    }
    auto& h = **opened;
    std::filesystem::create_directories(out);
    for (long i = 0; i < frames; ++i) {
        h.step();
        const auto px = h.render();
        const auto path = out / fmt::format("frame_{:04}.png", i + 1);
        if (!pennon_loading::testing::write_png(path, px, h.width(), h.height())) {
            std::fprintf(stderr, "can't write %s\n", path.c_str());
            return 1;
        }
    }
    std::printf("%ld frames at %g fps, %ux%u\n", frames, h.frame_rate(), h.width(), h.height());
    return 0;
}
