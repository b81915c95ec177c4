// pennon_harness on a movie of a few KB whose DefineVideoStream declares 16383 x
// 16383 while its VP6 frames code 32 x 32 pixels: a picture of the declared
// bounds would take gigabytes, so the pictures are the coded size, nothing
// has to be refused on a machine of 1 GiB, and the run stays small and
// finishes.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "swfbuild/swf_builder.hpp"
#include "testlib/memory/resident_bound.hpp"
#include "testlib/vp6gen/vp6_generator.hpp"

namespace harness_video_bounds_test {

namespace {

namespace fs = std::filesystem;

struct BoundsTempDir {
    fs::path dir;
    BoundsTempDir() {
        char tmpl[] = "/tmp/pennon-video-bounds-XXXXXX";
        dir = ::mkdtemp(tmpl);
    }
    ~BoundsTempDir() { fs::remove_all(dir); }
};

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(HarnessVideoBounds, AHugeDeclaredSizeCostsOnlyTheCodedPicturesAndTheRunStaysSmall) {
    BoundsTempDir tmp;
    vp6gen::StreamOptions o;
    o.seed = 5;
    o.mb_w = 2;
    o.mb_h = 2;
    o.frames = 12;
    o.key_interval = 6;
    const auto frames = vp6gen::generate(o);
    const auto n = static_cast<std::uint16_t>(frames.size());
    swfbuild::MovieBuilder m(8);
    m.stage(64, 48).frame_rate(30);
    m.define_video_stream(1, n, 16383, 16383, 4);
    std::vector<swfbuild::Bytes> packets;
    for (const auto& f : frames) packets.push_back(f.data);
    m.video_timeline(1, packets);
    m.end();
    const auto bytes = m.build();
    ASSERT_LT(bytes.size(), 8192u);
    const fs::path movie = tmp.dir / "bounds.swf";
    {
        std::ofstream f(movie, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const fs::path out = tmp.dir / "out";
    const fs::path log = tmp.dir / "log";
    const std::string cmd = "PENNON_TEST_RAM_MB=1024 " + std::string(HARNESS_EXE) + " '" + movie.string() + "' " +
                            std::to_string(n) + " '" + out.string() + "' >'" + log.string() + "' 2>&1";
    // The run's own figures (those of every child the suite ran are not ours).
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    ASSERT_EQ(wait4(child, &status, 0, &usage), child);
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
    // Every frame is drawn, and no picture of the declared bounds is made.
    EXPECT_TRUE(
        fs::exists(out / ("frame_" + std::string(4 - std::to_string(n).size(), '0') + std::to_string(n) + ".png")))
        << text;
    EXPECT_EQ(count_of(text, "REFUSED"), 0u) << text;
    EXPECT_EQ(count_of(text, "refused the 16383x16383 picture"), 0u) << text;
    // The largest child's peak, in KiB: far below the half gigabyte one picture
    // of the declared bounds takes.
    RecordProperty("max_rss_kib", std::to_string(usage.ru_maxrss));
    EXPECT_LT(usage.ru_maxrss, testlib::resident_bound_kib(300L * 1024)) << text;
}

}  // namespace harness_video_bounds_test
