// AS1/AS2 movies written by a SWF writer of their own (avm1_swf.py, not the
// tests' C++ builders), played by the harness as a user runs it: attachMovie
// of exported sprites, native recursion, huge arrays and strings under a
// memory ceiling, function preloads, _global by version, many script-made
// clips and runaway scripts under a script time limit.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace avm1_faults_test {

namespace {

namespace fs = std::filesystem;

const fs::path kWriter = AVM1_SWF_WRITER;

struct Movies {
    fs::path dir;
    Movies() {
        char tmpl[] = "/tmp/pennon-avm1-faults-XXXXXX";
        dir = ::mkdtemp(tmpl);
        const std::string cmd = "python3 '" + kWriter.string() + "' '" + dir.string() + "'";
        made = std::system(cmd.c_str()) == 0;
    }
    ~Movies() { fs::remove_all(dir); }
    bool made = false;
};

const Movies& movies() {
    static const Movies m;
    return m;
}

struct HarnessRun {
    int status = -1;  // the exit status, or 128 + the signal
    std::vector<std::string> trace;
    std::string log;
    double seconds = 0;
    bool has_log(const std::string& text) const { return log.find(text) != std::string::npos; }
    int count_log(const std::string& text) const {
        int n = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++n;
        return n;
    }
};

std::string read_file(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The harness in trace mode on one of the written movies.
HarnessRun harness(const std::string& movie, int frames, const std::string& env = "", const std::string& flags = "") {
    HarnessRun r;
    const fs::path out = movies().dir / (movie + ".out");
    const fs::path err = movies().dir / (movie + ".err");
    const std::string cmd = env + " " + std::string(HARNESS_EXE) + " --trace " + flags + " '" +
                            (movies().dir / movie).string() + "' " + std::to_string(frames) + " >'" + out.string() +
                            "' 2>'" + err.string() + "'";
    const auto start = std::chrono::steady_clock::now();
    const int raw = std::system(cmd.c_str());
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
    else if (WIFSIGNALED(raw)) r.status = 128 + WTERMSIG(raw);
    std::istringstream lines(read_file(out));
    for (std::string line; std::getline(lines, line);) r.trace.push_back(line);
    r.log = read_file(err);
    return r;
}

using Lines = std::vector<std::string>;

// attachMovie of a sprite exported under "box" in a movie whose first
// instantiation is the attach: every SWF version, the export after the
// definition (the export of a character not yet defined registers nothing),
// with and without an init object, depths across the whole script range and
// just outside it.
TEST(Avm1Faults, AttachMovieOfAnExportedSprite) {
    ASSERT_TRUE(movies().made);
    const std::vector<int64_t> depths = {-16385, -16384, -1, 0, 10, 1048575, 2130690044, 2130690045};
    for (int version : {6, 7, 8, 10})
        for (const std::string order : {"before", "after"})
            for (const bool init : {false, true})
                for (const int64_t depth : depths) {
                    const std::string name = "attach_v" + std::to_string(version) + "_" + order + "_" +
                                             (init ? "init" : "plain") + "_" +
                                             std::to_string(static_cast<uint32_t>(depth)) + ".swf";
                    SCOPED_TRACE(name);
                    const HarnessRun r = harness(name, 2);
                    ASSERT_EQ(r.status, 0) << r.log;
                    const bool placed = order == "before" && depth >= -16384 && depth <= 2130690044;
                    const std::string d = std::to_string(depth);
                    Lines want;
                    if (placed && init) want = {"b1", d, "5", d};
                    else if (placed) want = {"b1", d, d};
                    else if (init) want = {"undefined", "undefined", "undefined", "undefined"};
                    else want = {"undefined", "undefined", "undefined"};
                    EXPECT_EQ(r.trace, want);
                }
    // From a frame script of the second frame; an unexported name gives
    // undefined.
    const HarnessRun r = harness("attach_frame2.swf", 3);
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(r.trace, (Lines{"_level0.b1", "undefined"}));
}

}  // namespace

}  // namespace avm1_faults_test
