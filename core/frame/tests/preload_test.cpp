/*
 * Calls preload against a fake whose byte counts and loader answers are set in advance, then
 * checks the return value and what the fake recorded. The root goes first: while it is unfinished
 * the loaders are not asked, and only an unfinished root leaves a progress event. With no root
 * clip the loaders alone decide the result.
 */
#include "core/frame/preload.hpp"

#include <gtest/gtest.h>

#include "testlib/logs/log_lines.hpp"

namespace pennon_core::preload_test {
namespace {

struct Fake : PreloadServices {
    bool root = true;
    RootBytes bytes{50'000, 100'000, 100'000};
    std::uint32_t preload_to = 0;  // loaded bytes after this call
    bool loader_info = true;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> progress;
    std::vector<std::optional<std::expected<bool, PreloadError>>> loaders;
    std::vector<std::size_t> loaders_ticked;
    int actions = 0;

    bool has_root_clip() override { return root; }
    RootBytes root_bytes() override { return bytes; }
    // Jumps to preload_to whatever the limit and is done only when that equals the total, so a
    // test picks a finished or unfinished root by that one field.
    bool preload_root(ExecutionLimit&) override {
        bytes.loaded = preload_to;
        return bytes.loaded == bytes.total;
    }
    bool root_has_loader_info() override { return loader_info; }
    void dispatch_progress(std::uint32_t l, std::uint32_t t) override { progress.emplace_back(l, t); }
    std::size_t loader_count() override { return loaders.size(); }
    std::optional<std::expected<bool, PreloadError>> preload_loader(std::size_t i, ExecutionLimit&) override {
        loaders_ticked.push_back(i);
        return loaders[i];
    }
    void run_actions() override { ++actions; }
};

TEST(Preload, ProgressForAnUnfinishedRoot) {
    Fake f;
    f.bytes = {0, 100'000, 100'000};
    f.preload_to = 50'000;
    f.loaders = {std::expected<bool, PreloadError>(true)};
    auto limit = ExecutionLimit::none();
    EXPECT_FALSE(preload(f, limit));
    EXPECT_EQ(f.progress, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{50'000, 100'000}}));
    EXPECT_TRUE(f.loaders_ticked.empty());  // loaders wait for the root
    EXPECT_EQ(f.actions, 1);
}

TEST(Preload, NoProgressWhenTheRootCompletesOrWasComplete) {
    for (std::uint32_t before : {50'000u, 100'000u}) {
        Fake f;
        // The third count differs from the total on purpose: the root is complete because 100,000
        // of 100,000 are loaded, whatever size is reported.
        f.bytes = {before, 100'000, 80'000};
        f.preload_to = 100'000;
        auto limit = ExecutionLimit::none();
        EXPECT_TRUE(preload(f, limit));
        EXPECT_TRUE(f.progress.empty());
    }
}

TEST(Preload, ScaledBytesAndLoaders) {
    // 25 * 4,000,000,000 doesn't fit in 32 bits, so the scaling needs a wider product before it
    // divides by 100. A total of zero gives 0 instead of a division by zero.
    EXPECT_EQ(progress_bytes_loaded({25, 100, 4'000'000'000u}), 1'000'000'000u);
    EXPECT_EQ(progress_bytes_loaded({0, 0, 10}), 0u);
    pennon::testing::LogLines log("pennon_core::player", pennon::testing::LogLines::AllLevels);
    Fake f;
    f.root = false;
    f.loaders = {std::expected<bool, PreloadError>(true), std::nullopt,
                 std::expected<bool, PreloadError>(std::unexpected(PreloadError{"the movie is truncated"})),
                 std::expected<bool, PreloadError>(false)};
    auto limit = ExecutionLimit::none();
    EXPECT_FALSE(preload(f, limit));
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"Error encountered while preloading movie: the movie is truncated"}));
    // Without the unfinished loader the result turns true: neither the failed one nor the one with
    // no answer holds preloading back.
    f.loaders.pop_back();
    EXPECT_TRUE(preload(f, limit));
}

}  // namespace
}  // namespace pennon_core::preload_test
