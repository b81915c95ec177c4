// pennon_harness on a movie whose stage needs a frame buffer larger than the
// memory ceiling: the run ends with status 1, says that it has no picture and
// writes no frame file (it once handed libpng the stage's size over a smaller
// buffer).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "swfbuild/swf_builder.hpp"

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
    RefusalTempDir tmp;
    swfbuild::MovieBuilder m(10);
    m.stage(16000, 16000).frame_rate(10);  // 1 GB of pixels, past a 1 GiB machine's ceiling
    m.show_frame();
    const auto bytes = m.build();
    const fs::path movie = tmp.dir / "huge.swf";
    {
        std::ofstream f(movie, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const fs::path out = tmp.dir / "out";
    const fs::path log = tmp.dir / "log";
    const std::string cmd = "PENNON_TEST_RAM_MB=1024 " + std::string(HARNESS_EXE) + " '" + movie.string() + "' 2 '" +
                            out.string() + "' >'" + log.string() + "' 2>&1";
    const int status = std::system(cmd.c_str());
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_EQ(WEXITSTATUS(status), 1) << text;
    EXPECT_NE(text.find("no picture: the 16000x16000 frame buffer was refused"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(out / "frame_0001.png"));
}

}  // namespace harness_refusal_test
