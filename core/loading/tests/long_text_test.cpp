// Long texts through the whole player (pennon_harness): a script-free field
// holding 4 MiB of one word, 40 pixels wide, is laid out and drawn with the
// harness's peak resident set under 1 GiB (its boxes share their format and
// fonts; copied, they took more); under "PENNON_TEST_RAM_MB" a
// 12 MiB word, whose layout would pass the memory ceiling, is refused by the
// memory admission (logged), and the player draws its frame and ends well.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "swfbuild/swf_builder.hpp"
#include "swfbuild/text_tags.hpp"
#include "testlib/memory/resident_bound.hpp"

extern char** environ;

namespace long_text_test {

namespace {

namespace fs = std::filesystem;

struct LongTextDir {
    fs::path dir;
    LongTextDir() {
        char tmpl[] = "/tmp/pennon-long-text-XXXXXX";
        dir = ::mkdtemp(tmpl);
    }
    ~LongTextDir() { fs::remove_all(dir); }
};

// One field of `length` characters 'a', read-only, wrapping at 40 pixels.
fs::path write_long_word(const fs::path& dir, std::size_t length) {
    swfbuild::MovieBuilder mb(10);
    mb.stage(400, 300).frame_rate(30).background({255, 255, 255, 255});
    swfbuild::EditTextSpec spec;
    spec.id = 1;
    spec.bounds = {0, 40 * 20, 0, 300 * 20};
    spec.flags = 0x0008 /* read-only */ | 0x0020 /* multiline */ | 0x0040 /* word wrap */;
    spec.initial_text = std::string(length, 'a');
    mb.raw(37, swfbuild::define_edit_text(spec), true);
    swfbuild::Place p;
    p.depth = 1;
    p.id = spec.id;
    mb.place(p);
    mb.show_frame();
    mb.end();
    const fs::path path = dir / ("word_" + std::to_string(length) + ".swf");
    const auto bytes = mb.build();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
}

struct HarnessRun {
    int status = -1;
    long peak_kib = 0;  // the harness's own peak resident set
    std::string log;
};

// The harness on one frame of the movie, with the environment's extra entries.
HarnessRun run_harness(const fs::path& movie, const fs::path& out, const std::vector<std::string>& extra_env) {
    const fs::path log = out.string() + ".log";
    std::vector<std::string> args{HARNESS_EXE, movie.string(), "1", out.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_strings;
    for (char** e = environ; *e; ++e) env_strings.emplace_back(*e);
    for (const auto& e : extra_env) env_strings.push_back(e);
    std::vector<char*> envp;
    for (auto& e : env_strings) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    HarnessRun r;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        struct rusage usage {};
        if (::wait4(pid, &status, 0, &usage) == pid) {
            r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            r.peak_kib = usage.ru_maxrss;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(log);
    std::stringstream s;
    s << in.rdbuf();
    r.log = s.str();
    return r;
}

TEST(LongText, AFourMebibyteWordIsLaidOutUnderAGibibyte) {
    LongTextDir tmp;
    const HarnessRun r = run_harness(write_long_word(tmp.dir, std::size_t{4} << 20), tmp.dir / "four", {});
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_TRUE(fs::exists(tmp.dir / "four" / "frame_0001.png"));
    EXPECT_EQ(r.log.find("REFUSED"), std::string::npos) << r.log;
    EXPECT_LT(r.peak_kib, testlib::resident_bound_kib(1024L * 1024))
        << "peak resident set " << r.peak_kib / 1024 << " MiB";
}

TEST(LongText, UnderATestCeilingATextPastItIsRefusedAndThePlayerGoesOn) {
    LongTextDir tmp;
    const HarnessRun r =
        run_harness(write_long_word(tmp.dir, std::size_t{12} << 20), tmp.dir / "twelve", {"PENNON_TEST_RAM_MB=200"});
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_TRUE(fs::exists(tmp.dir / "twelve" / "frame_0001.png"));
    EXPECT_NE(r.log.find("for a text field's layout REFUSED"), std::string::npos) << r.log;
    // The text itself is read (12 MiB, twice as wide characters), its layout is not.
    EXPECT_LT(r.peak_kib, testlib::resident_bound_kib(400L * 1024))
        << "peak resident set " << r.peak_kib / 1024 << " MiB";
}

}  // namespace

}  // namespace long_text_test
