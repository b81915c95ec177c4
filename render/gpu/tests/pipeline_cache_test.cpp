/*
 * Checks how compiled pipeline data is kept on disk: the key that names it, when it is saved, what
 * is read back and which leftovers are deleted. PipelineCacheFile gets its data from a callback,
 * so the tests change a local vector to imitate a growing cache. Files live in a directory made by
 * fresh_dir and removed at the end of the test. The last test uses a real device and counts its
 * live pipelines.
 */
#include "render/gpu/pipelines/pipeline_cache.hpp"
#include "render/gpu/pipelines/pipelines.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <fstream>

namespace pennon_render_gpu::pipeline_cache_test {
namespace {

namespace fs = std::filesystem;

// The process id keeps test runs going on at the same time apart, and clearing the directory first
// removes what an earlier process with the same id may have left.
fs::path fresh_dir(const char* name) {
    fs::path dir = fs::temp_directory_path() / ("pennon-pcache-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Does not create directories, so the parent of `path` must exist.
void write_file(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The key holds vendor and device id in decimal: 0x10de is 4318 and 0x2204 is 8708. Other APIs
// yield no key.
TEST(PipelineCache, OnlyVulkanAdaptersHaveAFile) {
    EXPECT_EQ(pipeline_cache_key(testing::adapter(pennon_webgpu::Api::Vulkan, 0x10de, 0x2204, "GeForce")),
              "pennon_webgpu_vulkan_4318_8708");
    EXPECT_FALSE(pipeline_cache_key(testing::adapter(pennon_webgpu::Api::Metal, 0x106b, 1, "Apple M1")));
    EXPECT_FALSE(pipeline_cache_key(testing::adapter(pennon_webgpu::Api::Gl, 0x8086, 1, "Intel")));
}

TEST(PipelineCache, HashCoversLengthAndBytes) {
    const std::vector<std::uint8_t> a{1, 2, 3}, b{1, 2, 4}, zero{0};
    EXPECT_EQ(pipeline_cache_hash(a), pipeline_cache_hash(std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_NE(pipeline_cache_hash(a), pipeline_cache_hash(b));
    // No bytes and a single zero byte must differ, which a hash over the byte values alone could
    // miss.
    EXPECT_NE(pipeline_cache_hash({}), pipeline_cache_hash(zero));
}

TEST(PipelineCache, SavesOnlyDataThatGrewAndChanged) {
    const fs::path dir = fresh_dir("save");
    const fs::path path = dir / "nested" / "cache";
    std::vector<std::uint8_t> data(32, 1);
    // The callback captures `data` by reference, so later changes to the vector are what the next
    // save sees. The 32 bytes present now become the length to outgrow.
    PipelineCacheFile file(path, [&] { return data; });
    EXPECT_EQ(file.saved_length(), 32u);
    file.save();  // unchanged since it was set up
    EXPECT_FALSE(fs::exists(path));
    // Longer and different, so this is the first save that writes, and it has to create "nested"
    // as well.
    data.assign(100, 2);
    file.save();
    file.save();  // saving twice without new pipelines writes once
    EXPECT_EQ(read_pipeline_cache(path), data);
    EXPECT_EQ(file.written_this_session(), 100u);
    const struct {
        std::size_t length;
        std::uint8_t fill;
    } refused[] = {{50, 3}, {100, 4}, {(40u << 20), 5}};  // shrank, same length, too long
    // The refused lengths must leave both the session's count and the file's contents as they
    // were.
    for (const auto& r : refused) {
        data.assign(r.length, r.fill);
        file.save();
        EXPECT_EQ(file.written_this_session(), 100u) << r.length;
    }
    EXPECT_EQ(read_pipeline_cache(path), std::vector<std::uint8_t>(100, 2));
    // No temporary file is left behind.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(path.parent_path())) ++entries;
    EXPECT_EQ(entries, 1u);
    fs::remove_all(dir);
}

TEST(PipelineCache, AFailedWriteIsLoggedAndTriedAgainLater) {
    const fs::path dir = fresh_dir("fail");
    write_file(dir / "blocker", {1});  // a file where the directory should be
    std::vector<std::uint8_t> data(8, 1);
    PipelineCacheFile file(dir / "blocker" / "cache", [&] { return data; });
    data.assign(64, 9);
    file.save();
    EXPECT_EQ(file.written_this_session(), 0u);
    // The saved length stays at 8 after the failure, so the 64 bytes still count as growth.
    EXPECT_EQ(file.saved_length(), 8u);
    fs::remove_all(dir);
}

TEST(PipelineCache, ReadsFilesUpToTheLimit) {
    const fs::path dir = fresh_dir("read");
    write_file(dir / "small", {7, 8, 9});
    // Exactly 40 MiB is already too long. A file that is too long and one that is missing both
    // read as empty.
    write_file(dir / "huge", std::vector<std::uint8_t>(40u << 20, 1));
    EXPECT_EQ(read_pipeline_cache(dir / "small"), (std::vector<std::uint8_t>{7, 8, 9}));
    EXPECT_TRUE(read_pipeline_cache(dir / "huge").empty());
    EXPECT_TRUE(read_pipeline_cache(dir / "missing").empty());
    fs::remove_all(dir);
}

TEST(PipelineCache, LeftoverTemporaryFilesGoWhenTheirWriterIsGone) {
    const fs::path dir = fresh_dir("clean");
    const fs::path path = dir / "cache";
    const auto now = fs::file_time_type::clock::now();
    const std::uint32_t own = 4242;
    // Another writer's file goes once it is over a minute old, while one under our own id is still
    // kept at two hours and goes at 25. Names with a writer that is not a number, another stem or
    // another ending stay whatever their age.
    const struct {
        const char* name;
        std::chrono::seconds age;
        bool kept;
    } cases[] = {
        {"cache.77.0.tmp", std::chrono::seconds(30), true}, {"cache.77.1.tmp", std::chrono::seconds(61), false},
        {"cache.4242.0.tmp", std::chrono::hours(2), true},  {"cache.4242.1.tmp", std::chrono::hours(25), false},
        {"cache.+78.tmp", std::chrono::seconds(61), false}, {"cache.x.0.tmp", std::chrono::hours(30), true},
        {"other.77.0.tmp", std::chrono::hours(30), true},   {"cache.77.0.old", std::chrono::hours(30), true},
    };
    for (const auto& c : cases) {
        write_file(dir / c.name, {1});
        fs::last_write_time(dir / c.name, now - c.age);
    }
    // Takes the same `now` the ages were subtracted from, so the 61 second cases do not depend on
    // how fast the test runs.
    clean_up_pipeline_cache(path, own, now);
    for (const auto& c : cases) EXPECT_EQ(fs::exists(dir / c.name), c.kept) << c.name;
    fs::remove_all(dir);
}

TEST(PipelineCache, ASaveIsDueWithMorePipelinesAndAMinuteSinceTheLast) {
    pennon_platform::ManualClock clock;
    const fs::path dir = fresh_dir("due");
    std::vector<std::uint8_t> data(16, 1);
    PipelineCacheFile file(dir / "cache", [&] { return data; });
    EXPECT_FALSE(file.may_have_grown(0));  // nothing made yet
    EXPECT_TRUE(file.may_have_grown(3));   // never saved
    data.assign(64, 2);
    // Saving with a pipeline count of 3 sets both limits: a later count must exceed 3, and a
    // minute must pass.
    file.save(3);
    EXPECT_FALSE(file.may_have_grown(3));  // no pipeline since
    EXPECT_FALSE(file.may_have_grown(5));  // not a minute yet
    clock.advance(std::chrono::seconds(59));
    EXPECT_FALSE(file.may_have_grown(5));
    // 59 + 1 seconds: a full minute is enough, it need not be exceeded.
    clock.advance(std::chrono::seconds(1));
    EXPECT_TRUE(file.may_have_grown(5));
    fs::remove_all(dir);
}

TEST(PipelineCache, TheDeviceCountsItsLivePipelines) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->pipeline_cache_may_have_grown());  // the file was never asked for
    // Counted relative to what is already live, since opening the device may have made pipelines.
    const std::uint64_t before = d->device.live_pipelines();
    {
        auto set = pipelines_for(*d, 1, pennon_webgpu::TextureFormat::Rgba8Unorm);
        // No mask state and NoMask are separate variants, so the two calls add two pipelines.
        set->color->compile(d->device, std::nullopt);
        set->color->compile(d->device, MaskState::NoMask);
        EXPECT_EQ(d->device.live_pipelines(), before + 2);
        // The count is read again only after this clear and the end of the block, when neither the
        // device's sets nor the local `set` can hold the pipelines.
        drawing_state(*d).sets.clear();
    }
    EXPECT_EQ(d->device.live_pipelines(), before);
}

}  // namespace
}  // namespace pennon_render_gpu::pipeline_cache_test
