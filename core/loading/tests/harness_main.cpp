// pennon_harness MOVIE FRAMES OUT_DIR [streaming|delayed|blocking] [--trace=FILE] [--collect] [--smooth=N]
//                [--renderer cpu|gpu|hybrid] [--gpu-as-integrated] [--pictures=all|last|none|N,N...] [--timing]
// pennon_harness --trace MOVIE FRAMES
// --input=FILE anywhere plays the key and mouse events of FILE (the format
// of input_script.hpp), each before the frame it names; the window has focus
// as the movie opens, as a standalone player's, until a script's "focus out".
// --script-timeout=SECONDS anywhere sets the time a script may run; --debugger
// anywhere runs a debugger player; --screen=WIDTHxHEIGHT anywhere is the
// screen the host reports (its size, and the stage's in full screen).
// --param=NAME=VALUE anywhere (again for more) is a movie parameter, as a
// page's flashvars give it; --dummy-external-interface anywhere makes
// ExternalInterface available, every call answered undefined and named on
// stderr, for movies that stop without a page.
// Loads the movie, runs FRAMES frames on a fake clock at its rate (which also
// moves 100 ns for every unit of script work, so that time passes within a
// frame and a run is reproducible) and writes
// each picture as OUT_DIR/frame_NNNN.png. Scripts run in the player's
// machines (ActionScript 1/2 and 3); each trace line is printed on stdout as
// it comes, or written to FILE alone. --collect runs a full collection of the
// player's arena after every frame. --smooth=N turns Smooth Motion on and draws N
// pictures a frame, at 0, 1/N, ... of the way to the next frame, written as
// OUT_DIR/frame_NNNN_K.png. With --trace alone no pictures are
// written (each is drawn, as a player shows it), and the log goes to stderr so
// that stdout holds the trace lines alone. A movie that can't be loaded gives
// its load error on stderr and exit status 1, and so does a run whose frame
// buffer memory refused (it writes no pictures). --renderer gpu draws the
// pictures with the GPU renderer (on Mesa's
// software Vulkan driver) instead of the CPU one; --renderer hybrid draws them
// with the hybrid renderer over that device (PENNON_ROUTE pins a side), and
// --gpu-as-integrated describes the device to it as an integrated GPU, so that
// frames may go to its GPU side (a software adapter keeps them on the CPU).
// --pictures=last writes the last frame's picture alone, --pictures=10,60
// those frames' alone and --pictures=none none (each frame is still drawn and
// read back); --timing prints the median
// and best time of a frame's run and of its drawing and read-back.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/log_writer.hpp"
#include "core/avm1/player_side.hpp"
#include "core/avm2/flash/avm2_side.hpp"
#include "core/loading/tests/harness_ceiling.hpp"
#include "core/loading/tests/harness_gpu.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/loading/tests/input_script.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/scripting/external_interface.hpp"

namespace {

// The script time limit of --script-timeout, seconds (none: the player's).
std::optional<double> g_script_timeout;
bool g_debugger = false;
std::optional<std::pair<std::uint32_t, std::uint32_t>> g_screen;
std::vector<pennon_loading::testing::InputStep> g_input;
std::vector<std::pair<std::string, std::string>> g_parameters;
bool g_dummy_external_interface = false;

// A page with no functions: each call answers undefined.
class DummyPage final : public pennon_core::ExternalInterfaceProvider {
public:
    pennon_core::external::Value call_method(pennon_core::UpdateContext&, const std::string& name,
                                             const std::vector<pennon_core::external::Value>& args) override {
        std::fprintf(stderr, "ExternalInterface.call %s (%zu arguments)\n", name.c_str(), args.size());
        return {};
    }
    void on_callback_available(const std::string&) override {}
    std::optional<std::string> get_id() override { return std::nullopt; }
};

// About what a desktop machine of the movies' day took for a unit of script
// work (a method entry or a backward branch).
constexpr std::chrono::nanoseconds kScriptWorkTime{100};

// Runs frame `frame` (1-based), the input it is given sent first.
void run_frame(pennon_loading::testing::Headless& h, std::size_t& next_input, long frame) {
    static pennon_loading::testing::HarnessCeiling ceiling;
    ceiling.publish();
    while (next_input < g_input.size() && g_input[next_input].frame <= static_cast<std::uint64_t>(frame))
        h.player().handle_event(g_input[next_input++].event);
    h.step();
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> screen_size(std::string_view text) {
    const auto x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    auto number = [](std::string_view s) -> std::optional<std::uint32_t> {
        std::uint32_t v = 0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
        return v;
    };
    const auto w = number(text.substr(0, x)), h = number(text.substr(x + 1));
    if (!w || !h) return std::nullopt;
    return std::pair{*w, *h};
}

void with_machines(pennon_loading::testing::HeadlessOptions& options, std::FILE* trace_out) {
    options.avm1 = [] { return std::make_unique<pennon_core::avm1::PlayerAvm1Side>(); };
    options.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
    options.local_loads = true;
    options.parameters = g_parameters;
    if (g_dummy_external_interface) options.external_interface = [] { return std::make_unique<DummyPage>(); };
    options.script_work_time = kScriptWorkTime;
    options.trace = [trace_out](std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), trace_out);
        std::fputc('\n', trace_out);
        std::fflush(trace_out);
    };
    options.configure = [secs = g_script_timeout, debugger = g_debugger,
                         screen = g_screen](pennon_core::PlayerBuilder& builder) {
        if (secs) {
            // The user's limit wins over the movie's ScriptLimits tag.
            pennon_core::ExecutionDuration limit;
            limit.seconds = static_cast<std::uint64_t>(*secs);
            limit.nanoseconds = static_cast<std::uint32_t>((*secs - static_cast<double>(limit.seconds)) * 1e9);
            builder.settings().max_execution_duration = limit;
        }
        builder.settings().debugger_player = debugger;
        if (screen) builder.with_screen_sizes({screen, std::nullopt, screen});
    };
}

int trace_mode(int argc, char** argv) {
    pennon::log::log_to_standard_error();
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s --trace [--script-timeout=SECONDS] MOVIE FRAMES\n", argv[0]);
        return 2;
    }
    pennon_loading::testing::HeadlessOptions options;
    options.movie = argv[2];
    with_machines(options, stdout);
    const long frames = std::strtol(argv[3], nullptr, 10);
    auto opened = pennon_loading::testing::Headless::open(options);
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.error().c_str());
        return 1;
    }
    // Each frame's picture is drawn as a player shows it (scripts hear
    // "render" before it), but not written; read back into one buffer.
    std::size_t next_input = 0;
    std::vector<std::uint8_t> px;
    for (long i = 0; i < frames; ++i) {
        run_frame(**opened, next_input, i + 1);
        (*opened)->render_into(px);
    }
    std::fflush(stdout);
    pennon::log::flush();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a.starts_with("--screen=")) {
            g_screen = screen_size(a.substr(9));
            if (!g_screen) {
                std::fprintf(stderr, "--screen needs a size WIDTHxHEIGHT\n");
                return 2;
            }
        } else if (a == "--debugger") {
            g_debugger = true;
        } else if (a.starts_with("--input=")) {
            auto steps = pennon_loading::testing::read_input_script(std::string(a.substr(8)));
            if (!steps) {
                std::fprintf(stderr, "%s\n", steps.error().c_str());
                return 2;
            }
            g_input = std::move(*steps);
        } else if (a.starts_with("--param=")) {
            const std::string_view pair = a.substr(8);
            const auto eq = pair.find('=');
            if (eq == std::string_view::npos || eq == 0) {
                std::fprintf(stderr, "--param needs NAME=VALUE\n");
                return 2;
            }
            g_parameters.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
        } else if (a == "--dummy-external-interface") {
            g_dummy_external_interface = true;
        }
        if (a.starts_with("--screen=") || a == "--debugger" || a.starts_with("--input=") || a.starts_with("--param=") ||
            a == "--dummy-external-interface") {
            for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
            --argc;
            --i;
            continue;
        }
        if (!a.starts_with("--script-timeout=")) continue;
        char* end = nullptr;
        const double secs = std::strtod(argv[i] + 17, &end);
        if (end == argv[i] + 17 || *end != '\0' || !(secs > 0) || secs > 1e9) {
            std::fprintf(stderr, "--script-timeout needs a number of seconds\n");
            return 2;
        }
        g_script_timeout = secs;
        for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        --i;
    }
    // The window has focus as the movie opens, as a standalone player's; a
    // script's "focus out" takes it away.
    g_input.insert(g_input.begin(), pennon_loading::testing::InputStep{1, pennon_core::player_event::FocusGained{}});
    if (argc > 1 && std::string_view(argv[1]) == "--trace") return trace_mode(argc, argv);
    std::FILE* trace_out = stdout;
    bool collect = false;
    long smooth = 0;
    std::string_view pictures = "all";
    std::vector<long> picture_frames;
    bool timing = false;
    // "--renderer NAME" (or "--renderer=NAME") anywhere after the arguments.
    std::string renderer = "cpu";
    bool as_integrated = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        int taken = 0;
        if (a == "--gpu-as-integrated") {
            as_integrated = true;
            taken = 1;
        } else if (a == "--renderer" && i + 1 < argc) {
            renderer = argv[i + 1];
            taken = 2;
        } else if (a.starts_with("--renderer=")) {
            renderer = std::string(a.substr(11));
            taken = 1;
        }
        if (!taken) continue;
        for (int j = i; j + taken < argc; ++j) argv[j] = argv[j + taken];
        argc -= taken;
        --i;
    }
    if (renderer != "cpu" && renderer != "gpu" && renderer != "hybrid") {
        std::fprintf(stderr, "unknown renderer: %s (cpu, gpu or hybrid)\n", renderer.c_str());
        return 2;
    }
    for (; argc > 4 && std::string_view(argv[argc - 1]).starts_with("--"); --argc) {
        const std::string_view flag = argv[argc - 1];
        if (flag == "--collect") {
            collect = true;
        } else if (flag.starts_with("--smooth=")) {
            smooth = std::strtol(argv[argc - 1] + 9, nullptr, 10);
            if (smooth < 1) {
                std::fprintf(stderr, "--smooth needs a count of pictures a frame\n");
                return 2;
            }
        } else if (flag.starts_with("--pictures=")) {
            pictures = flag.substr(11);
            if (pictures != "all" && pictures != "last" && pictures != "none") {
                // Or the frames whose pictures are wanted, "10,60,300".
                for (std::string_view rest = pictures; !rest.empty();) {
                    const std::string_view item = rest.substr(0, rest.find(','));
                    rest.remove_prefix(std::min(rest.size(), item.size() + 1));
                    long n = 0;
                    const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), n);
                    if (ec != std::errc() || end != item.data() + item.size() || n < 1) {
                        std::fprintf(stderr, "--pictures needs all, last, none or frame numbers: 10,60,300\n");
                        return 2;
                    }
                    picture_frames.push_back(n);
                }
            }
        } else if (flag == "--timing") {
            timing = true;
        } else if (flag.starts_with("--trace=")) {
            trace_out = std::fopen(argv[argc - 1] + 8, "w");
            if (!trace_out) {
                std::fprintf(stderr, "can't write %s\n", argv[argc - 1] + 8);
                return 2;
            }
        } else {
            std::fprintf(stderr, "unknown option: %s\n", argv[argc - 1]);
            return 2;
        }
    }
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: %s MOVIE FRAMES OUT_DIR [streaming|delayed|blocking] [--trace=FILE] [--collect] "
                     "[--smooth=N] [--pictures=all|last|none|N,N...] [--timing]\n",
                     argv[0]);
        return 2;
    }
    pennon_loading::testing::HeadlessOptions options;
    options.movie = argv[1];
    with_machines(options, trace_out);
    if (renderer == "gpu" && !pennon_loading::testing::use_gpu_renderer(options)) {
        std::fprintf(stderr, "no GPU device for the GPU renderer\n");
        return 1;
    }
    if (renderer == "hybrid" && !pennon_loading::testing::use_hybrid_renderer(options, as_integrated)) {
        std::fprintf(stderr, "no GPU device for the hybrid renderer\n");
        return 1;
    }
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
    if (smooth > 0) h.player().set_frame_interpolation(true);
    // A frame buffer that memory refused holds no picture: none is written,
    // and the run says so and fails once the frames ran.
    const std::size_t picture_bytes = std::size_t{h.width()} * h.height() * 4;
    bool refused = false;
    auto write = [&](const std::vector<std::uint8_t>& px, const std::filesystem::path& path) {
        if (px.size() != picture_bytes) {
            if (!refused)
                std::fprintf(stderr, "no picture: the %ux%u frame buffer was refused; no frames written\n", h.width(),
                             h.height());
            refused = true;
            return true;
        }
        if (pennon_loading::testing::write_png(path, px, h.width(), h.height())) return true;
        std::fprintf(stderr, "can't write %s\n", path.c_str());
        return false;
    };
    using Clock = std::chrono::steady_clock;
    std::vector<double> run_ms, draw_ms;
    std::vector<std::uint8_t> px;
    auto ms_since = [](Clock::time_point t) {
        return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    };
    std::size_t next_input = 0;
    for (long i = 0; i < frames; ++i) {
        const auto t0 = Clock::now();
        run_frame(h, next_input, i + 1);
        run_ms.push_back(ms_since(t0));
        if (collect) h.player().collect_all();
        if (smooth > 0) {
            const double interval = 1000.0 / h.frame_rate();
            for (long k = 0; k < smooth; ++k) {
                h.render_into(px, interval * static_cast<double>(k) / static_cast<double>(smooth));
                if (!write(px, out / fmt::format("frame_{:04}_{}.png", i + 1, k))) return 1;
            }
            continue;
        }
        const auto t1 = Clock::now();
        h.render_into(px);
        draw_ms.push_back(ms_since(t1));
        const bool wanted = pictures == "all" || (pictures == "last" && i + 1 == frames) ||
                            std::find(picture_frames.begin(), picture_frames.end(), i + 1) != picture_frames.end();
        if (wanted && !write(px, out / fmt::format("frame_{:04}.png", i + 1))) return 1;
    }
    if (refused) return 1;
    if (timing && !run_ms.empty() && run_ms.size() == draw_ms.size()) {
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
        };
        std::vector<double> total(run_ms.size());
        for (std::size_t k = 0; k < total.size(); ++k) total[k] = run_ms[k] + draw_ms[k];
        std::printf("frame times: median %.2f ms (run %.2f, drawing and read-back %.2f), best %.2f, over %zu frames\n",
                    median(total), median(run_ms), median(draw_ms), *std::min_element(total.begin(), total.end()),
                    total.size());
    }
    std::printf("%ld frames at %g fps, %ux%u\n", frames, h.frame_rate(), h.width(), h.height());
    return 0;
}
