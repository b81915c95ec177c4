// The root movie's LoaderInfo: a haxe preloader reads its fields and hears
// "init" after the first frame, then "progress" and "complete" in the exit
// phase once every byte is there; the preload step's "progress" reaches
// the same listeners.
#include <gtest/gtest.h>

#include "built_movie.hpp"
#include "core/avm2/flash/avm2_side.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"

namespace loader_info_test {

namespace {

std::vector<std::uint8_t> streamed_movie() {
    auto mb = flash_test::movie_around("LoaderInfoEvents");
    mb.show_frame();
    std::vector<std::uint8_t> data(6 + 3000, 0x5A);
    for (std::uint16_t frame = 0; frame < 4; ++frame) {
        data[0] = static_cast<std::uint8_t>(frame + 1);
        data[1] = 0;
        mb.raw(87, data, true).show_frame();  // DefineBinaryData
    }
    mb.end();
    return mb.build();
}

std::vector<std::string> run(const std::vector<std::uint8_t>& bytes) {
    testlib::TempFolder dir("flash-loader-info");
    const auto path = dir.path / "streamed.swf";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const auto r = flash_test::run_harness(path.string(), 4);
    EXPECT_EQ(r.status, 0) << r.errors;
    return r.traces;
}

const std::vector<std::string> kFields = {
    "same object true stage's the same true", "url true",
    "swfVersion 10 actionScriptVersion 3",    "frameRate 24 size 100x80",
    "content is root true loader null",
};

TEST(FlashLoaderInfo, AWholeMovieSaysInitProgressAndCompleteAfterItsFirstFrame) {
    std::vector<std::string> want = kFields;
    for (const char* line : {"loading false", "parameters  fresh true", "exitFrame", "init",
                             "progress all rising true total true field true",
                             "complete at frame 1 of 5 target true loaded true", "exitFrame", "exitFrame"})
        want.emplace_back(line);
    EXPECT_EQ(run(streamed_movie()), want);
}

// The movie's parameters as a new object each read; and the preload step's
// "progress" while the root's bytes are still coming (a file the fake clock
// always preloads whole, so the step is driven here): it reaches the
// document's listener as a ProgressEvent with the counts.
TEST(FlashLoaderInfo, ParametersAndPreloadProgress) {
    const auto bytes = streamed_movie();
    testlib::TempFolder dir("flash-loader-info");
    const auto path = dir.path / "streamed.swf";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    auto lines = std::make_shared<std::vector<std::string>>();
    pennon_loading::testing::HeadlessOptions options;
    options.movie = path;
    // A later pair of a name replaces the earlier one's value.
    options.parameters = {{"level", "3"}, {"name", "Ann Lee"}, {"level", "4"}, {"a.b", "dotted"}};
    options.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
    options.trace = [lines](std::string_view line) { lines->emplace_back(line); };
    auto opened = pennon_loading::testing::Headless::open(options);
    ASSERT_TRUE(opened) << opened.error();
    auto& h = **opened;
    h.step();
    ASSERT_GE(lines->size(), 7u);
    EXPECT_EQ((*lines)[6], "parameters a.b=dotted level=4 name=Ann Lee fresh true");
    lines->clear();
    const auto size = static_cast<std::uint32_t>(bytes.size());
    h.player().mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
        ASSERT_TRUE(ctx.avm2.has_root_loader_info(ctx));
        ctx.avm2.dispatch_root_progress(ctx, size / 3, size);
        ctx.avm2.dispatch_root_progress(ctx, size / 2, size);
    });
    // The first falls below the whole count the listener saw at "complete".
    const std::vector<std::string> want = {"progress part rising false total true field false",
                                           "progress part rising true total true field false"};
    EXPECT_EQ(*lines, want);
}

}  // namespace

}  // namespace loader_info_test
