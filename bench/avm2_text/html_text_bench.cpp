// htmlText of a 200 KB page with 2,000 format runs on a 400-pixel wide field,
// then text, numLines and getLineMetrics of every line, in the headless
// player; beside pango-view laying out and drawing the same text and runs as
// pango markup with the same font and width, in the same run. The player's
// figure is the frame that does the work less the same frame of a movie that
// only builds the page; pango-view is timed as a whole process. Each side runs
// nine times (the machine is shared), the best counts.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/avm2/flash/avm2_side.hpp"
#include "core/loading/tests/headless.hpp"

namespace {

double run_seconds(const std::string& swf) {
    pennon_loading::testing::HeadlessOptions options;
    options.movie = swf;
    options.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
    const auto t0 = std::chrono::steady_clock::now();
    auto opened = pennon_loading::testing::Headless::open(options);
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.error().c_str());
        return -1;
    }
    (*opened)->step();
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(t1 - t0).count();
}

double pango_seconds(const std::string& markup) {
    const std::string cmd = std::string(PANGO_VIEW) +
                            " --markup --font='DejaVu Sans 12' --width=400 --wrap=word -q -o " + BENCH_MOVIES +
                            "/pango.png '" + markup + "' >/dev/null 2>&1";
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(cmd.c_str()) != 0) return -1;
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(t1 - t0).count();
}

}  // namespace

int main() {
    const std::string dir = BENCH_MOVIES;
    double pennon = 1e9, pango = 1e9;
    for (int i = 0; i < 9; ++i) {
        const double full = run_seconds(dir + "/BenchHtmlText.swf");
        const double base = run_seconds(dir + "/BenchHtmlTextBase.swf");
        const double p = pango_seconds(dir + "/page.markup");
        if (full < 0 || base < 0 || p < 0) return 1;
        pennon = std::min(pennon, full - base);
        pango = std::min(pango, p);
    }
    std::printf("htmlText of a 200 KB page with 2,000 runs at 400 px, text, numLines and every line's metrics:\n");
    std::printf("pennon %.4f s, pango-view %.4f s, ratio %.2f\n", pennon, pango, pennon / pango);
    return 0;
}
