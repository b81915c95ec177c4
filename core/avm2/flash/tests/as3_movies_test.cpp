// AS3 movies compiled by the Apache Royale compiler (another compiler than
// haxe), played by the whole headless player with their traces checked:
// the builtin prototypes, Dictionary keys by identity, the frame events with
// "render" after stage.invalidate(), classes bound to embedded assets, a
// script past the memory ceiling, a movie loading itself over and over; and
// avm2_run_swf on one of them.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/avm2/flash/avm2_side.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "testlib/memory/resident_bound.hpp"

namespace as3_movies_test {

namespace {

struct Run {
    bool optimize = true;
    bool collect = false;  // a full collection after every frame
    int frames = 1;
};

std::vector<std::string> play(const std::string& name, const Run& run = {}) {
    auto lines = std::make_shared<std::vector<std::string>>();
    pennon_loading::testing::HeadlessOptions options;
    options.movie = std::string(AS3_MOVIES) + "/" + name + ".swf";
    options.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
    options.trace = [lines](std::string_view line) { lines->emplace_back(line); };
    const bool optimize = run.optimize;
    options.configure = [optimize](pennon_core::PlayerBuilder& b) { b.settings().avm2_optimizer_enabled = optimize; };
    auto opened = pennon_loading::testing::Headless::open(options);
    if (!opened) {
        ADD_FAILURE() << opened.error();
        return {};
    }
    // Each frame drawn, as a player shows it.
    for (int i = 0; i < run.frames; ++i) {
        (*opened)->step();
        (void)(*opened)->render();
        if (run.collect) (*opened)->player().collect_all();
    }
    return *lines;
}

TEST(As3Movies, EveryBuiltinPrototypeHoldsItsFunctions) {
    const std::vector<std::string> want = {
        "String 19/19",
        "Number 6/6",
        "int 6/6",
        "uint 6/6",
        "Vector.<int> 19/19",
        "Vector.<uint> 19/19",
        "Vector.<Number> 19/19",
        "Vector.<*> 19/19",
        "Array 20/20",
        "Object 7/7",
        "Function 4/4",
        "RegExp 3/3",
        "Date 42/42",
        "XML 37/37",
        "vector push 3 1.5|2.5|4 1 4",
        "vector sort a,b,c 2 a z,y,b,c",
        "vector int 6,8 true 4,3",
        "vector receiver 1034",
        "substr 23",
        "string TRUE 2 1,5 789 |",
        "string receiver 1004 [",  // a null receiver is the global object
        "number 2.3 ff 1.23e+4 7.00 0 0",
        "number receiver 1004 1004 1004",
        "precision 1.0e+4 1.00e+4 100 123.5",
    };
    for (bool optimize : {true, false}) EXPECT_EQ(play("Prototypes", {.optimize = optimize}), want) << optimize;
}

TEST(As3Movies, DictionaryKeysAreObjectsByIdentity) {
    std::vector<std::string> want;
    for (const char* d : {"typed", "subclass"}) {
        const std::string l = d;
        for (const char* line :
             {" reads a|b|f|g|x|y|one again|s|two and a half|", " in true,true,true,true,true,false,false",
              " delete true true true true", " after false,false,false,false,true,a,f,x",
              " keys a,f,number:1,string:2.5,x", " values a,f,one again,two and a half,x"})
            want.push_back(l + line);
    }
    want.push_back("untyped 1 2 true true false 1");
    want.push_back("churn 25 625 1 undefined");
    want.push_back("weak before 21");
    // Collections between frames take the weak keys that nothing else holds.
    want.push_back("weak after kept");
    for (bool optimize : {true, false})
        EXPECT_EQ(play("Dictionaries", {.optimize = optimize, .collect = true, .frames = 4}), want) << optimize;
}

// "render" comes after exitFrame, once before the picture that follows an
// invalidate (two calls give one), to every listener, and not otherwise.
TEST(As3Movies, RenderFollowsAnInvalidatedStageOncePerPicture) {
    const std::vector<std::string> want = {
        "constructed",       "0 frameConstructed true", "0 exitFrame true",        "0 render true",
        "0 child render",    "1 enterFrame true",       "1 frameConstructed true", "1 exitFrame true",
        "2 enterFrame true", "2 frameConstructed true", "2 exitFrame true",        "2 render true",
        "2 child render",    "3 enterFrame true",       "3 frameConstructed true", "3 exitFrame true",
        "4 enterFrame true", "4 frameConstructed true", "4 exitFrame true",        "4 render true",
        "4 child render",    "5 enterFrame true",       "5 frameConstructed true", "5 exitFrame true",
        "5 render true",     "5 child render",          "6 enterFrame true",       "6 frameConstructed true",
        "6 exitFrame true",
    };
    EXPECT_EQ(play("RenderEvents", {.frames = 8}), want);
}

// Frames run without pictures between them: the request waits for the
// picture, which gets one "render".
TEST(As3Movies, RenderWaitsForThePicture) {
    auto lines = std::make_shared<std::vector<std::string>>();
    pennon_loading::testing::HeadlessOptions options;
    options.movie = std::string(AS3_MOVIES) + "/RenderEvents.swf";
    options.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
    options.trace = [lines](std::string_view line) { lines->emplace_back(line); };
    auto opened = pennon_loading::testing::Headless::open(options);
    ASSERT_TRUE(opened) << opened.error();
    for (int i = 0; i < 3; ++i) (*opened)->step();
    EXPECT_EQ(std::count(lines->begin(), lines->end(), "0 render true"), 0);
    (void)(*opened)->render();
    (void)(*opened)->render();
    EXPECT_EQ(
        std::count_if(lines->begin(), lines->end(), [](const std::string& l) { return l.ends_with(" render true"); }),
        1);
    EXPECT_EQ(lines->back(), "2 child render");
}

// Classes bound by SymbolClass to DefineBinaryData (each `new` a copy of
// the tag's bytes), DefineSound, DefineFont3 and DefineBitsLossless.
TEST(As3Movies, SymbolClassesBindDataSoundFontAndBitmapClasses) {
    const std::vector<std::string> want = {
        "blob true 10 0 PENNON 0 255 true 10",
        "sound true true",
        // The compiler writes the face's name with its last letter made a NUL.
        "font true Embedded Fac embedded true false",
        "bitmapdata 3x2 ffff0000 ff00ff00",
    };
    for (bool optimize : {true, false}) EXPECT_EQ(play("Embeds", {.optimize = optimize}), want) << optimize;
}

// A command's standard output and its exit status.
std::pair<std::string, int> run_reading_stdout(const std::string& cmd) {
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {{}, -1};
    std::string out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    return {out, pclose(p)};
}

// A command's standard output, exit status and peak resident set in KiB, the
// figures of that run alone: getrusage's figure for children is the largest of
// every child the suite ran before.
struct Measured {
    std::string out;
    int status = -1;
    long peak_kib = 0;
};

Measured run_measured(const std::string& cmd) {
    static int runs = 0;
    const std::filesystem::path out_path =
        std::filesystem::temp_directory_path() /
        ("as3_movies_out_" + std::to_string(::getpid()) + "_" + std::to_string(++runs) + ".txt");
    const std::string whole = cmd + " >'" + out_path.string() + "'";
    const pid_t child = ::fork();
    if (child < 0) return {};
    if (child == 0) {
        ::execl("/bin/sh", "sh", "-c", whole.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    Measured m;
    struct rusage usage {};
    if (::wait4(child, &m.status, 0, &usage) != child) return {};
    m.peak_kib = usage.ru_maxrss;
    std::ifstream in(out_path);
    m.out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::filesystem::remove(out_path);
    return m;
}

// A movie played in a child harness under a 1 GiB machine's ceiling, its
// address space bounded in case the ceiling fails (the sanitizers reserve
// address space of their own), with a script time limit of four minutes so
// that a loaded machine or the sanitizers' build does not meet the 15 s limit
// first: its output, status and peak, and its log.
struct CeilingRun {
    std::string out;
    int status = -1;
    long peak_kib = 0;
    std::string log;
};

CeilingRun run_path_under_ceiling(const std::string& path, int frames);

// The ceiling of the 1 GiB machine those runs are sized as, KiB.
constexpr long kCeilingKib = 768L * 1024;

// The harness's own peak, KiB: a small movie's first frame, run the same way.
// Its threads, their stacks and arenas and its mapped code are what it holds
// beside the ceiling, and they differ from machine to machine.
long baseline_peak_kib();

// What ctest's output needs to tell a failed run from another: status, peak
// and baseline, the output's size, first and last lines and refusals, and the
// log's lines about the memory ceiling.
std::string told(const CeilingRun& run, long baseline_kib);

CeilingRun run_under_ceiling(const std::string& movie, int frames) {
    return run_path_under_ceiling(std::string(AS3_MOVIES) + "/" + movie, frames);
}

long baseline_peak_kib() { return run_under_ceiling("RenderEvents.swf", 1).peak_kib; }

std::string told(const CeilingRun& run, long baseline_kib) {
    std::vector<std::string_view> lines;
    for (std::size_t at = 0, end; (end = run.out.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(std::string_view(run.out).substr(at, end - at));
    std::string t = "status " + std::to_string(run.status) + ", peak " + std::to_string(run.peak_kib / 1024) +
                    " MiB (the harness alone " + std::to_string(baseline_kib / 1024) + " MiB), " +
                    std::to_string(lines.size()) + " lines, " +
                    std::to_string(std::count(lines.begin(), lines.end(), "ioError Movie loader error")) +
                    " ioErrors\nfirst lines:\n";
    const std::size_t ends = std::min<std::size_t>(lines.size(), 3);
    for (std::size_t i = 0; i < ends; ++i) t.append(lines[i]).append("\n");
    t += "last lines:\n";
    for (std::size_t i = lines.size() - ends; i < lines.size(); ++i) t.append(lines[i]).append("\n");
    t += "the log on the ceiling:\n";
    std::size_t said = 0;
    for (std::size_t at = 0, end; at < run.log.size() && said < 40; at = end + 1) {
        end = std::min(run.log.find('\n', at), run.log.size());
        const std::string_view line = std::string_view(run.log).substr(at, end - at);
        if (line.find("Memory ceiling") != std::string_view::npos || line.find("REFUSED") != std::string_view::npos ||
            line.find("#1000") != std::string_view::npos) {
            t.append(line.substr(0, 400)).append("\n");
            ++said;
        }
    }
    return t;
}

CeilingRun run_path_under_ceiling(const std::string& path, int frames) {
    static int runs = 0;
    const std::filesystem::path err =
        std::filesystem::temp_directory_path() /
        ("as3_movies_log_" + std::to_string(::getpid()) + "_" + std::to_string(++runs) + ".txt");
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const std::string bound;
#else
    const std::string bound = "ulimit -v 8000000; ";
#endif
    const std::string cmd = bound + "PENNON_TEST_RAM_MB=1024 " + std::string(HARNESS_EXE) +
                            " --trace --script-timeout=240 " + path + " " + std::to_string(frames) + " 2>" +
                            err.string();
    const Measured m = run_measured(cmd);
    CeilingRun run{m.out, m.status, m.peak_kib, {}};
    std::ifstream in(err);
    run.log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::filesystem::remove(err);
    return run;
}

// A script run that keeps objects past the memory ceiling gets Error #1000
// once and ends when it goes on;
// the movie plays its next frames and the log says it once. In a child
// player, its address space bounded in case the limit fails; its script time
// limit is four minutes, so that a loaded machine or the sanitizers' build does
// not meet the 15 s limit before the ceiling.
TEST(As3Movies, AScriptPastTheMemoryCeilingEndsAndTheMovieGoesOn) {
    const std::filesystem::path err =
        std::filesystem::temp_directory_path() / ("as3_movies_memory_" + std::to_string(::getpid()) + ".txt");
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const std::string bound;  // the sanitizers reserve address space of their own
#else
    const std::string bound = "ulimit -v 8000000; ";
#endif
    const std::string cmd = bound + "PENNON_TEST_RAM_MB=1024 " + std::string(HARNESS_EXE) +
                            " --trace --script-timeout=240 " + AS3_MOVIES + "/MemoryCeiling.swf 4 2>" + err.string();
    const auto [out, status] = run_reading_stdout(cmd);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "caught 1000 Error #1000: The system is out of memory.\nframe 2 true\nframe 3 true\n");
    std::ifstream in(err);
    std::vector<std::string> told;
    for (std::string line; std::getline(in, line);)
        if (line.find("past the memory ceiling") != std::string::npos) told.push_back(line);
    EXPECT_EQ(told.size(), 1u);
    std::filesystem::remove(err);
}

// Inputs that once ended the player or took gigabytes, each in a frame of its
// own, under a 1 GiB machine's ceiling: an AMF object of an alias naming a
// primitive class is refused as bad data; a concat of 64 texts of 2^24 units
// (2^30 in all), the XML text of 64 references to one such node and JSON of
// 130 such texts are refused when they would pass the ceiling (the same calls
// on fewer texts still work), and the movie goes on. The harness's peak
// resident set stays well under what the refused results would take.
TEST(As3Movies, HostileInputsEndWithCatchableErrorsWithinTheCeiling) {
    const auto [out, status, peak_kib, log] = run_under_ceiling("HostileInputs.swf", 6);
    EXPECT_EQ(status, 0) << log;
    const std::string big = std::to_string(1 << 24);
    EXPECT_EQ(out,
              "alias int TypeError 1034\n"
              "alias Number TypeError 1034\n"
              "alias Boolean TypeError 1034\n"
              "alias String TypeError 1034\n"
              "alias uint TypeError 1034\n"
              "concat Error 1000\n"
              "concat small " +
                  std::to_string((2 << 24) + 2) +
                  "\n"
                  "toXMLString 64 Error 1000\n"
                  "toXMLString one " +
                  std::to_string((1 << 24) + 7) +
                  "\n"
                  "stringify Error 1000\n"
                  "join Error 1000\n"
                  "stringify small " +
                  std::to_string((2 << 24) + 7) + "\ndone " + big + "\n")
        << log;
    for (const char* what : {"the text of a concat", "the text of toXMLString", "the text of JSON.stringify"})
        EXPECT_NE(log.find(what), std::string::npos) << what << "\n" << log;
    EXPECT_LT(peak_kib, testlib::resident_bound_kib(1536L * 1024)) << "peak resident set " << peak_kib / 1024 << " MiB";
}

// A movie that loads its own bytes twice into new domains on each copy's first
// frame (once 7 GB and the end of the process at 2^16 copies): every loaded
// movie is weighed against a 1 GiB machine's ceiling, the loads past it fail
// with the loader's ioError, and the root movie plays on to its last line. A
// refused load has its error to give, so the loads leave room under the
// ceiling for what their copies' first frames grow by: the peak's growth
// over the harness's own stays within the ceiling (it reached the hard line
// and past it, 930-1065 MiB; then 801-803 MiB, and on 15 CPUs the last
// copies loaded after the root's last line).
TEST(As3Movies, AMovieLoadingItselfOverAndOverIsRefusedWithIoErrors) {
    const long baseline = baseline_peak_kib();
    const CeilingRun run = run_under_ceiling("SelfLoads.swf", 31);
    const std::string why = told(run, baseline);
    EXPECT_EQ(run.status, 0) << why;
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = run.out.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(run.out.substr(at, end - at));
    ASSERT_FALSE(lines.empty()) << why;
    EXPECT_EQ(lines.back(), "root frame 30") << why;
    const auto refused = std::count(lines.begin(), lines.end(), "ioError Movie loader error");
    EXPECT_GT(refused, 0) << why;
    EXPECT_EQ(static_cast<std::size_t>(refused) + 1, lines.size()) << why;
    EXPECT_NE(run.log.find("for a loaded movie REFUSED"), std::string::npos) << why;
    EXPECT_LT(run.peak_kib, baseline + testlib::resident_bound_kib(kCeilingKib)) << why;
}

// Loops that make a large block at every turn (texts of a million units,
// ByteArrays of 1 MiB, Vectors of a million bytes) and one that pushes to a
// Vector until memory ends (it was refused at 64K elements), one a frame: the growth is
// weighed at the first check that sees it, so each ends in a caught #1000
// under a 1 GiB machine's ceiling (the texts once took the process past 4 GB
// to its end) and the movie goes on. The ByteArrays' frame ran to the hard
// line on the estimate of what was admitted (840 MiB resident): large buffers
// are held under the ceiling on the footprint too.
TEST(As3Movies, LoopsMakingLargeBlocksEndWithinTheCeiling) {
    const long baseline = baseline_peak_kib();
    const CeilingRun run = run_under_ceiling("AllocationLoops.swf", 6);
    const std::string why = told(run, baseline);
    EXPECT_EQ(run.status, 0) << why;
    EXPECT_EQ(run.out,
              "frame 1 caught 1000 past 2^22 true\nframe 2 caught 1000\nframe 3 caught 1000\nframe 4 caught 1000\n"
              "done\n")
        << why;
    // A script's growth is weighed every few MiB, and the allocator keeps
    // some of what a caught run freed: 32 MiB beside the ceiling.
    EXPECT_LT(run.peak_kib, baseline + testlib::resident_bound_kib(kCeilingKib + 32 * 1024)) << why;
}

// Loops that keep small things (named properties, Dictionary keys, objects
// pushed, closures, XML children, string keys), one a run: most of what they
// keep lies outside the collector's count, and the tables double at once, so
// they ran to 1.2-1.35 GB under a 1 GiB machine's ceiling before their #1000.
// Each is caught under the ceiling and the next frame runs.
TEST(As3Movies, LoopsKeepingSmallThingsEndWithinTheCeiling) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("as3_movies_object_loops_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const std::string kind : {"props", "dict", "push", "closures", "xml", "strkeys"}) {
        SCOPED_TRACE(kind);
        // The movie reads its loop from its file name.
        const std::filesystem::path movie = dir / ("ObjectLoops-" + kind + ".swf");
        std::filesystem::copy_file(std::string(AS3_MOVIES) + "/ObjectLoops.swf", movie,
                                   std::filesystem::copy_options::overwrite_existing);
        const auto [out, status, peak_kib, log] = run_path_under_ceiling(movie.string(), 3);
        EXPECT_EQ(status, 0) << log.substr(0, 4000);
        EXPECT_EQ(out, "caught 1000\nnext\n") << log.substr(0, 4000);
        EXPECT_LT(peak_kib, testlib::resident_bound_kib(928L * 1024))
            << "peak resident set " << peak_kib / 1024 << " MiB";
    }
    std::filesystem::remove_all(dir);
}

// The program of the tests prints the traces alone on standard output; the
// log goes to standard error.
TEST(As3Movies, RunSwfBindsHostFunctionsAndPrintsOnlyTraces) {
    const std::filesystem::path err =
        std::filesystem::temp_directory_path() / ("as3_movies_run_swf_" + std::to_string(::getpid()) + ".txt");
    const std::string cmd = std::string(AVM2_RUN_SWF) + " " + AS3_MOVIES + "/HostFunctions.swf 2>" + err.string();
    const auto [out, status] = run_reading_stdout(cmd);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "timer true\ndescribe HostFunctions Date true\njson 1132\ndone\n");
    std::ifstream in(err);
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(log.find("JSON.parse failed"), std::string::npos) << log;
    std::filesystem::remove(err);
}

}  // namespace

}  // namespace as3_movies_test
