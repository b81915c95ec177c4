// AS1/AS2 movies written by a SWF writer of their own (avm1_swf.py, not the
// tests' C++ builders), played by the harness as a user runs it: attachMovie
// of exported sprites, native recursion, huge arrays and strings under a
// memory ceiling, function preloads, _global by version, many script-made
// clips and runaway scripts under a script time limit, appended field texts
// read whole under a memory ceiling.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testlib/memory/resident_bound.hpp"

namespace avm1_faults_test {

namespace {

namespace fs = std::filesystem;

const fs::path kWriter = AVM1_SWF_WRITER;

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's red zones make every native frame larger: a
// recursion that must meet a limit of levels before the native stack guard
// gets the stack those levels take without them.
const std::string kStackForLevels = "ulimit -s 65536;";
// It also reserves terabytes of address space of its own, and its allocator
// maps any size asked for: the bound is on each allocation instead, which
// fails as it would past the address space.
const std::string kAddressSpaceBound =
    "ASAN_OPTIONS=\"$ASAN_OPTIONS:max_allocation_size_mb=4096:allocator_may_return_null=1\"";
#else
const std::string kStackForLevels;
const std::string kAddressSpaceBound = "ulimit -v 4194304;";
#endif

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
    double cpu_seconds = 0;  // the run's processor time, user and system
    long peak_kib = 0;       // the harness's peak resident set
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

// The harness on one of the written movies: trace mode, or with pictures
// into a folder (the trace then in a file).
HarnessRun harness(const std::string& movie, int frames, const std::string& env = "", const std::string& flags = "",
                   const fs::path& pictures = {}) {
    HarnessRun r;
    const fs::path out = movies().dir / (movie + ".out");
    const fs::path err = movies().dir / (movie + ".err");
    const std::string where = "'" + (movies().dir / movie).string() + "' " + std::to_string(frames);
    const std::string args =
        pictures.empty() ? " --trace " + flags + " " + where
                         : " " + where + " '" + pictures.string() + "' " + flags + " --trace='" + out.string() + "'";
    // With pictures the log is on stdout. The shell becomes the harness, so
    // that the child's usage is the harness's own.
    const std::string cmd =
        env + " exec " + std::string(HARNESS_EXE) + args +
        (pictures.empty() ? " >'" + out.string() + "' 2>'" + err.string() + "'" : " >'" + err.string() + "' 2>&1");
    auto secs = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    const auto start = std::chrono::steady_clock::now();
    int raw = -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    rusage usage{};
    if (pid > 0 && ::wait4(pid, &raw, 0, &usage) != pid) raw = -1;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.cpu_seconds = secs(usage.ru_utime) + secs(usage.ru_stime);
    r.peak_kib = usage.ru_maxrss;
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

// Recursion through natives alone (an array holding itself converted, joined,
// two arrays holding each other) meets the native stack guard: the script
// ends, the player goes on to the next frame. A sort comparator that sorts
// again meets the function recursion limit, which halts the movie's scripts;
// an element getter that joins its own array meets the property recursion
// rules.
TEST(Avm1Faults, NativeRecursionEndsTheScript) {
    ASSERT_TRUE(movies().made);
    const std::string guard = "the native stack is nearly used up";
    for (const std::string name : {"recursion_trace", "recursion_join", "recursion_pair"}) {
        SCOPED_TRACE(name);
        const HarnessRun r = harness(name + ".swf", 2);
        ASSERT_EQ(r.status, 0) << r.log;
        EXPECT_TRUE(r.has_log(guard)) << r.log;
        // Trace prints the failed conversion as Flash does, then ends.
        const Lines want = name == "recursion_trace" ? Lines{"[type Object]", "after"} : Lines{"after"};
        EXPECT_EQ(r.trace, want);
    }
    const HarnessRun sorted = harness("recursion_sort.swf", 2, kStackForLevels);
    ASSERT_EQ(sorted.status, 0) << sorted.log;
    EXPECT_TRUE(sorted.has_log("255 levels of function recursion were exceeded")) << sorted.log;
    EXPECT_EQ(sorted.trace, Lines{});
    const HarnessRun got = harness("recursion_getter.swf", 2);
    ASSERT_EQ(got.status, 0) << got.log;
    ASSERT_FALSE(got.trace.empty());
    EXPECT_EQ(got.trace.back(), "after");
}

// A DefineFunction2 that preloads root, parent and global: in the root's
// frame script the parent (the stage) takes no register, so the global
// object lands right after the root; in a placed sprite's script the parent
// is the root.
TEST(Avm1Faults, PreloadRootAndParent) {
    ASSERT_TRUE(movies().made);
    for (int version : {7, 8, 10}) {
        SCOPED_TRACE(version);
        const HarnessRun r = harness("preload_v" + std::to_string(version) + ".swf", 1);
        ASSERT_EQ(r.status, 0) << r.log;
        EXPECT_EQ(r.trace,
                  (Lines{"kid r1 movieclip", "kid r2 movieclip", "kid r3 object", "kid root true", "kid parent true",
                         "root r1 movieclip", "root r2 object", "root r3 undefined", "root root true"}));
    }
}

// "_global" names the global object from SWF 6 on; in SWF 4 and 5 it is an
// ordinary, here undefined, variable.
TEST(Avm1Faults, GlobalFromSwf6On) {
    ASSERT_TRUE(movies().made);
    for (int version : {4, 5, 6, 7}) {
        SCOPED_TRACE(version);
        const HarnessRun r = harness("global_v" + std::to_string(version) + ".swf", 1);
        ASSERT_EQ(r.status, 0) << r.log;
        EXPECT_EQ(r.trace, version >= 6 ? (Lines{"object", "number"}) : (Lines{"undefined", "undefined"}));
    }
}

// Endless loops under --script-timeout=2, played with pictures so that the
// frames after the stopped script show they came. A frame script, an
// onEnterFrame handler and a sort comparator end with the timeout's text
// once, which halts the movie's scripts; a getter's timeout reads as
// undefined and its script goes on.
TEST(Avm1Faults, RunawayScriptsMeetTheTimeLimit) {
    ASSERT_TRUE(movies().made);
    const std::string text = "A script in this movie has taken too long to execute and has been terminated.";
    for (const std::string name : {"runaway_frame", "runaway_enter_frame", "runaway_sort", "runaway_getter"}) {
        SCOPED_TRACE(name);
        const fs::path pictures = movies().dir / (name + "_frames");
        const HarnessRun r = harness(name + ".swf", 3, "", "--script-timeout=2", pictures);
        ASSERT_EQ(r.status, 0) << r.log;
        EXPECT_TRUE(fs::exists(pictures / "frame_0003.png"));
        EXPECT_GE(r.seconds, 2.0);
        EXPECT_LT(r.seconds, 60.0);
        if (name == "runaway_getter") {
            EXPECT_EQ(r.count_log(text), 0) << r.log;
            EXPECT_EQ(r.trace, (Lines{"undefined", "frame 2"}));
        } else {
            EXPECT_EQ(r.count_log(text), 1) << r.log;
            EXPECT_EQ(r.count_log("No more actions will be executed in this movie."), 1) << r.log;
            EXPECT_EQ(r.trace, Lines{});
        }
    }
}

// createEmptyMovieClip in one frame script: 100,000 clips take at most 20
// times what 10,000 take (each run's whole processor time, which a loaded
// machine changes less than the time on the clock, the best of five; a walk
// of the children by name for each call, once made, is quadratic and would
// give about 100 times). Linear work
// gives 10-13 times: the smaller run's clips fit the processor's caches,
// which is why 5,000 against 100,000 came out at 19-21. The script may run
// past the 15 s limit, which the sanitizers' build or a loaded machine
// reached: the ratio is measured, not the time.
TEST(Avm1Faults, ManyEmptyClipsTakeLinearTime) {
    ASSERT_TRUE(movies().made);
    auto best = [](const std::string& movie, const std::string& last) {
        double t = 1e9;
        for (int i = 0; i < 5; ++i) {
            const HarnessRun r = harness(movie, 1, "", "--script-timeout=240");
            EXPECT_EQ(r.status, 0) << r.log;
            EXPECT_EQ(r.trace, Lines{"made " + last});
            t = std::min(t, r.cpu_seconds);
        }
        return t;
    };
    const double few = best("empty_clips_10000.swf", "9999");
    const double many = best("empty_clips_100000.swf", "99999");
    EXPECT_LE(many, 20 * few) << few << " s for 10,000, " << many << " s for 100,000";
    std::printf("processor time: %.3f s for 10,000 clips, %.3f s for 100,000\n", few, many);
}

// After a = []; a.length = 2e9, each operation that would store gigabytes,
// an endless Push loop, a join of two thousand million holes and forty
// doublings of a text end their script with the out-of-memory error under a
// 1 GiB device ceiling and a 4 GiB address space (under the address
// sanitizer, allocations of at most 4 GiB), and the next frame's script runs.
TEST(Avm1Faults, HugeStorageEndsTheScriptWithinTheCeiling) {
    ASSERT_TRUE(movies().made);
    const std::string text = "This script was ended because it asked for more memory than is left.";
    for (const std::string op : {"reverse", "sort", "sort_numeric", "concat", "slice", "splice", "unshift", "apply",
                                 "join", "push", "doubling"}) {
        SCOPED_TRACE(op);
        // The ceiling must end the script, never the time limit, which a
        // loaded machine could reach first.
        const HarnessRun r =
            harness("huge_" + op + ".swf", 2, kAddressSpaceBound + " PENNON_TEST_RAM_MB=1024", "--script-timeout=600");
        ASSERT_EQ(r.status, 0) << r.log;
        EXPECT_EQ(r.count_log(text), 1) << r.log;
        EXPECT_FALSE(r.has_log("No more actions will be executed in this movie.")) << r.log;
        EXPECT_EQ(r.trace, Lines{"next"});
        // Under the ceiling of a 1 GiB device (768 MiB).
        EXPECT_LT(r.peak_kib, testlib::resident_bound_kib(768L * 1024)) << "peak " << r.peak_kib / 1024 << " MiB";
    }
}

// A million objects made and dropped in one frame script, alone or one per
// call (by name of a function as DefineFunction and as DefineFunction2 keeps
// its argument in a register, as a method, by new), or in the root's
// onEnterFrame handler (which the first frame's end runs): the script ends as it
// should under a 512 MiB device, its garbage collected as it runs, near what
// node needs for the same loop (42 MiB). The bound is on the growth over the
// same loop run for one step: the sanitized harness holds 750 MiB before any
// script runs (its load relocates the 300 MB of the sanitizer's check
// records among the rest), which the optimised one doesn't.
TEST(Avm1Faults, AScriptsGarbageIsCollectedWhileItRuns) {
    ASSERT_TRUE(movies().made);
    const HarnessRun one =
        harness("garbage_one.swf", 2, kAddressSpaceBound + " PENNON_TEST_RAM_MB=512", "--script-timeout=600");
    ASSERT_EQ(one.status, 0) << one.log;
    ASSERT_EQ(one.trace, (Lines{"0", "next"})) << one.log;
    struct Case {
        const char* movie;
        int64_t steps;
        int64_t per_step;  // objects (and their a) per step
    };
    for (const Case c : {Case{"garbage_loop.swf", 1000000, 1}, Case{"garbage_calls.swf", 250000, 4},
                         Case{"garbage_handler.swf", 1000000, 1}}) {
        SCOPED_TRACE(c.movie);
        const HarnessRun r =
            harness(c.movie, 2, kAddressSpaceBound + " PENNON_TEST_RAM_MB=512", "--script-timeout=600");
        ASSERT_EQ(r.status, 0) << r.log;
        const int64_t sum = c.per_step * c.steps * (c.steps - 1) / 2;
        EXPECT_EQ(r.trace, (Lines{std::to_string(sum), "next"})) << r.log;
        EXPECT_FALSE(r.has_log("more memory than is left")) << r.log;
        // Kept until the frame ends, they took 480 and 600 MiB.
        EXPECT_LT(r.peak_kib - one.peak_kib, testlib::resident_bound_kib(96L * 1024))
            << "peak " << r.peak_kib / 1024 << " MiB, " << one.peak_kib / 1024 << " MiB for one step";
    }
}

// Ten million objects kept in an array, names kept in one object, closures
// kept in an array: the script's storage, asked of the memory admission as it
// grows and weighed with the process's footprint (the property maps lie
// outside the arena), ends the script with the out-of-memory error near the
// 768 MiB ceiling of a 1 GiB device (the process's memory had run out first;
// the three reached 985, 1,071 and 957 MiB), and the next frame's
// script runs.
TEST(Avm1Faults, ObjectsAScriptKeepsEndItAtTheCeiling) {
    ASSERT_TRUE(movies().made);
    for (const std::string movie : {"garbage_kept.swf", "kept_names.swf", "kept_closures.swf"}) {
        SCOPED_TRACE(movie);
        const HarnessRun r = harness(movie, 2, kAddressSpaceBound + " PENNON_TEST_RAM_MB=1024", "--script-timeout=600");
        ASSERT_EQ(r.status, 0) << r.log;
        EXPECT_EQ(r.count_log("This script was ended because it asked for more memory than is left."), 1) << r.log;
        EXPECT_EQ(r.trace, Lines{"next"});
        EXPECT_LT(r.peak_kib, testlib::resident_bound_kib(928L * 1024)) << "peak " << r.peak_kib / 1024 << " MiB";
    }
}

// A field's htmlText of 4 million characters, appended to a thousand times,
// each result read whole and kept: every text made whole is counted and
// admitted, so the script ends with the out-of-memory error near the
// ceiling of a 1 GiB device (uncounted, the texts took 4.1 GB; under a
// 4 GiB address space the refused allocation ended the process), and the
// next frame's script runs.
TEST(Avm1Faults, FieldTextsReadWholeEndTheScriptAtTheCeiling) {
    ASSERT_TRUE(movies().made);
    const HarnessRun r =
        harness("field_joins.swf", 2, kAddressSpaceBound + " PENNON_TEST_RAM_MB=1024", "--script-timeout=600");
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(r.count_log("This script was ended because it asked for more memory than is left."), 1) << r.log;
    EXPECT_EQ(r.trace, Lines{"next"});
    EXPECT_LT(r.peak_kib, testlib::resident_bound_kib(928L * 1024)) << "peak " << r.peak_kib / 1024 << " MiB";
}

}  // namespace

}  // namespace avm1_faults_test
