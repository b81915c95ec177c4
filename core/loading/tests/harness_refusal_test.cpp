// pennon_harness on movies whose stage needs a frame buffer larger than the
// memory ceiling admits for a picture: the run ends with status 1, says that it
// has no picture and writes no frame file (it once handed libpng the stage's
// size over a smaller buffer), and holds no such buffer meanwhile (a stage of
// 847 MB, under the hard line, was admitted and copied every frame).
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

namespace harness_refusal_test {

namespace {

namespace fs = std::filesystem;

struct RefusalTempDir {
    fs::path dir;
    RefusalTempDir() {
        char tmpl[] = "/tmp/pennon-refusal-XXXXXX";
        dir = ::mkdtemp(tmpl);
    }
    ~RefusalTempDir() { fs::remove_all(dir); }
};

}  // namespace

TEST(HarnessRefusal, ARefusedFrameBufferWritesNoPictureAndSaysSo) {
    struct Case {
        int side;
        const char* what;
    };
    const Case cases[] = {
        {16000, "1 GB of pixels, past a 1 GiB machine's ceiling"},
        {14900, "847 MB, under its hard line but past a picture's share"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RefusalTempDir tmp;
        swfbuild::MovieBuilder m(10);
        m.stage(c.side, c.side).frame_rate(10);
        m.show_frame();
        m.show_frame();
        const auto bytes = m.build();
        const fs::path movie = tmp.dir / "huge.swf";
        {
            std::ofstream f(movie, std::ios::binary);
            f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        const fs::path out = tmp.dir / "out";
        const fs::path log = tmp.dir / "log";
        const std::string cmd = "exec env PENNON_TEST_RAM_MB=1024 " + std::string(HARNESS_EXE) + " '" + movie.string() +
                                "' 3 '" + out.string() + "' >'" + log.string() + "' 2>&1";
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
        EXPECT_EQ(WEXITSTATUS(status), 1) << text;
        const std::string said =
            "no picture: the " + std::to_string(c.side) + "x" + std::to_string(c.side) + " frame buffer was refused";
        EXPECT_NE(text.find(said), std::string::npos) << text;
        EXPECT_FALSE(fs::exists(out / "frame_0001.png"));
        EXPECT_LT(usage.ru_maxrss, testlib::resident_bound_kib(256L * 1024))
            << "peak resident set " << usage.ru_maxrss / 1024 << " MiB";
    }
}

}  // namespace harness_refusal_test
