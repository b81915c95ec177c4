// How long a script may run: the user's limit when one is set, else the
// movie's ScriptLimits time-out, else 15 s (the player once allowed 60 s
// whatever the movie said).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/loading/tests/headless.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/player_settings.hpp"
#include "core/player/update_context.hpp"
#include "swfbuild/swf_builder.hpp"

namespace script_limits_test {

namespace {

namespace fs = std::filesystem;

// Holds one case's directory and removes it, movie included, when the scope ends, which also
// covers a return from a failed ASSERT.
struct LimitsTempDir {
    fs::path dir;
    LimitsTempDir() {
        char tmpl[] = "/tmp/pennon-limits-XXXXXX";
        // mkdtemp writes the unique suffix over the X letters in place, so tmpl has to be a
        // writable local array and not a pointer to a literal.
        dir = ::mkdtemp(tmpl);
    }
    ~LimitsTempDir() { fs::remove_all(dir); }
};

// A movie of one frame, with a ScriptLimits tag of the given time-out first
// when there is one.
fs::path limits_movie(const fs::path& dir, std::optional<std::uint16_t> timeout) {
    swfbuild::MovieBuilder m(8);
    m.stage(100, 100).frame_rate(10);
    if (timeout) {
        // Two 16-bit numbers, low byte first: 255, then the time-out in seconds. A time-out of 3
        // gives FF 00 03 00.
        const std::uint8_t body[] = {0xFF, 0x00, static_cast<std::uint8_t>(*timeout & 0xFF),
                                     static_cast<std::uint8_t>(*timeout >> 8)};
        m.raw(65, body);
    }
    m.show_frame();
    const auto bytes = m.build();
    const fs::path path = dir / "limits.swf";
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

}  // namespace

TEST(ScriptLimits, TheLimitIsTheUsersThenTheMoviesThen15Seconds) {
    struct Case {
        const char* name;
        std::optional<std::uint16_t> tag;
        std::optional<pennon_core::ExecutionDuration> user;
        std::chrono::nanoseconds limit;
    };
    using std::chrono::seconds;
    // A zero in the tag counts as no time-out, so it gives 15 s like the movie without a tag. The
    // user's value is seconds plus nanoseconds: 7 s and 500,000,000 ns make the 7500 ms expected,
    // and it wins over the tag's 3 s.
    const Case cases[] = {
        {"no tag", std::nullopt, std::nullopt, seconds(15)},
        {"a tag of 3 s", 3, std::nullopt, seconds(3)},
        {"a tag of 0 s", 0, std::nullopt, seconds(15)},
        {"a tag of 3 s and the user's 7.5 s", 3, pennon_core::ExecutionDuration{7, 500'000'000},
         std::chrono::milliseconds(7500)},
    };
    for (const Case& c : cases) {
        // Declared before the player, so destroyed after it: the directory outlives whatever has
        // the movie open.
        LimitsTempDir tmp;
        pennon_loading::testing::HeadlessOptions options;
        options.movie = limits_movie(tmp.dir, c.tag);
        options.configure = [&](pennon_core::PlayerBuilder& b) { b.settings().max_execution_duration = c.user; };
        auto opened = pennon_loading::testing::Headless::open(options);
        ASSERT_TRUE(opened) << c.name << ": " << opened.error();
        (*opened)->step();
        // Starts at zero, which no case expects, so a callback that never ran fails the comparison
        // below.
        std::chrono::nanoseconds limit{0};
        (*opened)->player().mutate_with_update_context(
            [&](pennon_core::UpdateContext& ctx) { limit = ctx.script_time_limit(); });
        EXPECT_EQ(limit, c.limit) << c.name;
    }
}

}  // namespace script_limits_test
