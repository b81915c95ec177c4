// Seeks in ffmpeg's FLV files through the whole player: a seek lands on the
// last key frame at or before its target, by ffprobe's key frames, whether
// the file has one key frame or one a second, a key frame table in its
// metadata or none, and on the last sound packet in a file without video; the
// script reads that time when the seek is notified and completed, and
// playback goes on from there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "harness_run.hpp"
#include "testlib/files/temp_folder.hpp"

namespace flv_seeks_test {

namespace {

struct File {
    const char* name;
    int gop;  // frames between key frames, at 10 frames a second; 0: no video
    bool index;
};

constexpr File kFiles[] = {
    {"one_key", 9999, false},        {"one_key_index", 9999, true}, {"each_second", 10, false},
    {"each_second_index", 10, true}, {"sound_only", 0, false},
};
constexpr double kTargets[] = {2.5, 9.0, 0.5};

std::string shell_output(const std::string& cmd) {
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    return out;
}

// Where a seek may land, in milliseconds: the video key frames by the
// packets' flags, or every sound packet of a file without video.
std::vector<long> landings(const std::filesystem::path& flv, bool video) {
    std::istringstream in(shell_output(std::string("ffprobe -v error -select_streams ") + (video ? "v" : "a") +
                                       " -show_entries packet=pts,flags -of csv=p=0 '" + flv.string() + "'"));
    std::vector<long> keys;
    for (std::string line; std::getline(in, line);)
        if (const auto comma = line.find(','); comma != std::string::npos && line.find('K', comma) != std::string::npos)
            keys.push_back(std::stol(line.substr(0, comma)));
    return keys;
}

// What the movie traced after a prefix, as a number.
std::optional<double> traced(const std::vector<std::string>& traces, const std::string& prefix) {
    for (const auto& t : traces)
        if (t.rfind(prefix, 0) == 0) return std::stod(t.substr(prefix.size()));
    return std::nullopt;
}

std::string target_text(double t) {
    std::ostringstream s;
    s << t;
    return s.str();
}

}  // namespace

TEST(FlvSeeks, ASeekLandsOnTheKeyFrameAtOrBeforeItsTargetAndTheScriptReadsThatTime) {
    testlib::TempFolder dir("flv-seeks");
    const auto movie = dir.path / "FlvSeeks.swf";
    std::filesystem::copy_file(flash_test::program("FlvSeeks"), movie);
    std::map<std::string, std::vector<long>> keys;
    for (const auto& f : kFiles) {
        const auto flv = dir.path / (std::string(f.name) + ".flv");
        // Inputs first: the codec options after them are the output's.
        const std::string video_in = f.gop ? "-f lavfi -i testsrc=size=64x48:rate=10:duration=4 " : "";
        const std::string video_out = f.gop ? "-c:v flv1 -g " + std::to_string(f.gop) + " " : "";
        const std::string make = "ffmpeg -hide_banner -loglevel error -y " + video_in +
                                 "-f lavfi -i sine=frequency=440:sample_rate=22050:duration=4 " + video_out +
                                 "-c:a libmp3lame -b:a 32k " + (f.index ? "-flvflags add_keyframe_index " : "") + "'" +
                                 flv.string() + "'";
        ASSERT_EQ(std::system(make.c_str()), 0) << make;
        keys[f.name] = landings(flv, f.gop != 0);
        ASSERT_FALSE(keys[f.name].empty()) << f.name;
        if (f.gop) {
            ASSERT_EQ(keys[f.name].size(), f.gop == 10 ? 4u : 1u) << f.name;
        }
    }
    const auto run = flash_test::run_harness(movie.string(), 600, false, "--pictures=none");
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_FALSE(run.traces.empty());
    std::string all;
    for (const auto& t : run.traces) all += t + "\n";
    ASSERT_NE(std::find(run.traces.begin(), run.traces.end(), "done"), run.traces.end()) << all;
    for (const auto& f : kFiles) {
        const auto& k = keys[f.name];
        const std::string name = f.name;
        const std::string meta = name + " meta keyframes " + (f.index ? std::to_string(k.size()) : "none");
        EXPECT_NE(std::find(run.traces.begin(), run.traces.end(), meta), run.traces.end()) << meta << "\n" << all;
        bool ended = false;
        for (const double target : kTargets) {
            double landed = -1;
            for (long key : k)
                if (double(key) <= target * 1000) landed = double(key) / 1000;
            ASSERT_GE(landed, 0) << "no key frame before " << target << " in " << name;
            const std::string seek = name + " seek " + target_text(target);
            EXPECT_EQ(traced(run.traces, seek + " notify "), landed) << seek << "\n" << all;
            EXPECT_EQ(traced(run.traces, seek + " complete "), landed) << seek << "\n" << all;
            // Playback goes on from the key frame: six frames at 30 a second.
            // In a file without video the last landing is its last tag: the
            // stream has played to its end there, and stays stopped.
            const auto then = traced(run.traces, seek + " then ");
            ASSERT_TRUE(then) << seek << "\n" << all;
            ended = ended || (f.gop == 0 && std::lround(landed * 1000) == k.back());
            if (ended) continue;
            EXPECT_GT(*then, landed) << seek;
            EXPECT_LT(*then, landed + 0.5) << seek;
        }
    }
    EXPECT_EQ(run.errors.find("FLV tag parsing failed"), std::string::npos) << run.errors;
}

}  // namespace flv_seeks_test
