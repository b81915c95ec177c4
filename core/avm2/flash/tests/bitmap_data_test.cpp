// BitmapData's natives as scripts meet them: the haxe programs' traces
// against the pixel model (tests/bitmap/pixel_model.py), the failure table at
// three SWF versions, and draw against the harness's picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "base/switches.hpp"
#include "core/loading/tests/headless.hpp"
#include "harness_run.hpp"
#include "testlib/files/temp_folder.hpp"

namespace bitmap_data_test {

namespace {

// The source tree: __FILE__ may be relative to the build folder (ccache
// hands the compiler paths relative to the source tree's root).
std::filesystem::path bitmap_sources() {
    // With the switch unset the path is relative, so the test then has to be started from the root
    // of the source tree for the model script to be found.
    const char* root = pennon::read_switch("PENNON_SOURCE_DIR");
    return root ? root : ".";
}

using flash_test::program;
using flash_test::run_harness;

// A final newline adds no empty entry, while empty lines in the middle are kept: "a\n\nb\n" gives
// "a", "" and "b". Empty text gives an empty vector, which callers catch by checking the number of
// lines.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Only standard output is collected; error output goes wherever the test's own goes. The exit
// status is not passed on, so a command that cannot run or prints nothing gives an empty string,
// and the caller has to check what it got.
std::string command_output(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return out;
    char buf[4096];
    // Appends exactly n bytes, since the buffer is not zero-terminated and a read may fill only
    // part of it. A short read does not end the loop, only a read of nothing does.
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
    return out;
}

// Every operation's getPixels bytes (Adler-32), counts and flags equal the
// model's: the premultiply rule, the reciprocal table over all 65,536 alpha
// and channel pairs, the region rules, Park-Miller noise, and the copy,
// threshold, palette, merge, channel, scroll, flood fill and hit-test rules.
TEST(FlashBitmapData, PixelsEqualTheModel) {
    const auto run = run_harness(program("BitmapPixels"), 1);
    ASSERT_EQ(run.status, 0) << run.errors;
    const auto model = bitmap_sources() / "core/avm2/flash/tests/bitmap/pixel_model.py";
    auto want = lines_of(command_output("python3 '" + model.string() + "'"));
    // Stops here when the model script did not run: its output would be empty, and the comparison
    // below would then report differing pixels instead of a missing model. A check added to the
    // program needs its line in the model and a new count here.
    ASSERT_EQ(want.size(), 17u);
    // A copy, as run is const and the empty traces at the end have to go before comparing. Empty
    // lines elsewhere stay and would count as a difference.
    auto got = run.traces;
    while (!got.empty() && got.back().empty()) got.pop_back();
    EXPECT_EQ(got, want) << run.errors;
}

// The program's full output, in the order it traces. The text before the first ": " is the line's
// key, by which the table below replaces results for older versions, so keys listed there must be
// unique and spelled the same in both places.
const std::vector<std::string> kVersion13 = {
    "size 0: ArgumentError 2015 Error #2015: Invalid BitmapData.",
    "size -1: ArgumentError 2015 Error #2015: Invalid BitmapData.", "2880 x 2880: 2880", "2881 x 1: 2881",
    "107374183 x 1: ArgumentError 2015 Error #2015: Invalid BitmapData.", "8191 x 2048: 8191", "8192 x 1: 8192",
    "4096 x 4096: 4096", "subclass before super: ArgumentError 2015, after: 3x2 FFFF00FF",
    "disposed width: ArgumentError 2015 Error #2015: Invalid BitmapData.", "disposed rect: (x=0, y=0, w=0, h=0)",
    "disposed setPixel: done", "disposed clone: null", "disposed dispose: done",
    "disposed fillRect: ArgumentError 2015 Error #2015: Invalid BitmapData.", "disposed floodFill: done",
    "disposed merge: done", "disposed threshold: null", "disposed getColorBoundsRect: null", "disposed hitTest: false",
    "disposed draw: ArgumentError 2015 Error #2015: Invalid BitmapData.", "disposed drawWithQuality: done",
    "disposed compare: ArgumentError 2015 Error #2015: Invalid BitmapData.",
    "disposed encode: ArgumentError 2015 Error #2015: Invalid BitmapData.",
    "disposed noise: ArgumentError 2015 Error #2015: Invalid BitmapData.", "disposed perlinNoise: done",
    "opaque alpha: FFFF8000 false", "getPixels null: TypeError 2007 Error #2007: Parameter rect must be non-null.",
    "setPixels null: TypeError 2007 Error #2007: Parameter rect must be non-null.",
    "setPixels null bytes: TypeError 2007 Error #2007: Parameter inputByteArray must be non-null.",
    "setVector null: TypeError 2007 Error #2007: Parameter imputVector must be non-null.",
    "copyPixelsToByteArray null: TypeError 2007 Error #2007: Parameter data must be non-null.",
    "setPixels short: 2030 at 4 FF0000FF 00000000", "setVector short: 2006 0", "setVector long: FF000000 FF000001",
    "getVector: 2 7F000202 false", "copyPixelsToByteArray little: 14 14 302010FF", "histogram: 4 4 4 4 4",
    "rect getter: (x=0, y=0, w=4, h=4)", "clone class: flash.display.BitmapData",
    "draw Normal: ArgumentError 2008 Error #2008: Parameter blendMode must be one of the accepted values.",
    "draw shader: ArgumentError 2008 Error #2008: Parameter blendMode must be one of the accepted values.",
    "draw null: TypeError 2007 Error #2007: Parameter source must be non-null.", "drawWithQuality HIGH: done",
    "drawWithQuality bad: ArgumentError 2004 Error #2004: One of the parameters is invalid.",
    "copyPixels null: TypeError 2007 Error #2007: Parameter sourceBitmapData must be non-null.",
    "copyPixels null rect: TypeError 2007 Error #2007: Parameter sourceRect must be non-null.",
    "copyPixels null point: TypeError 2007 Error #2007: Parameter destPoint must be non-null.",
    "threshold =: ArgumentError 2005 Error #2005: Parameter 0 is of the incorrect type. Should be type Operation.",
    "threshold null: TypeError 2007 Error #2007: Parameter operationStr must be non-null.",
    "pixelDissolve -1: RangeError 2027 Error #2027: Parameter numPixels must be a non-negative number; got -1.",
    "compare self: 0", "compare 10x10 10x11: -4", "compare 11x10 10x10: -3",
    "compare null: TypeError 2007 Error #2007: Parameter otherBitmapData must be non-null.",
    "compare differs: 7FFFFFFF FF0100FF",
    "applyFilter null: TypeError 2007 Error #2007: Parameter sourceBitmapData must be non-null.",
    "applyFilter no filter: TypeError 2007 Error #2007: Parameter filter must be non-null.",
    // The filter parameter is typed BitmapFilter: a plain object fails its coercion.
    "applyFilter object: TypeError 1034 Error #1034: Type Coercion failed: cannot convert Object@00000000000 to "
    "flash.filters.BitmapFilter.",
    "applyFilter colour matrix: FF302010",
    "paletteMap null: TypeError 2007 Error #2007: Parameter sourceBitmapData must be non-null.",
    "fillRect null: TypeError 2007 Error #2007: Parameter rect must be non-null.",
    "colorTransform null: TypeError 2007 Error #2007: Parameter colorTransform must be non-null.",
    "hitTest null point: TypeError 2007 Error #2007: Parameter firstPoint must be non-null.",
    "hitTest sprite: ArgumentError 2005 Error #2005: Parameter 0 is of the incorrect type. Should be type BitmapData.",
    "hitTest null: ArgumentError 2005 Error #2005: Parameter 0 is of the incorrect type. Should be type BitmapData.",
    "hitTest no second point: TypeError 2007 Error #2007: Parameter secondBitmapDataPoint must be non-null.",
    "hitTest disposed second: ArgumentError 2015 Error #2015: Invalid BitmapData.",
    "colorBounds corner: (x=0, y=0, w=0, h=0) (x=0, y=0, w=4, h=5)", "perlinNoise offsets: true false",
    "perlinNoise huge octaves: true", "noise 300: true FFC8C8C8 FF000000", "png opaque: 2", "png all opaque pixels: 2",
    "png one 254: 6", "png signature: 89504E470D0A1A0A", "jpeg default: FFD8FFE0 true", "jpeg 0 and 100: true",
    "jpeg 101: RangeError 2006 Error #2006: The supplied index is out of bounds.",
    "encode width 0: ArgumentError 2006 Error #2006: The supplied index is out of bounds.",
    "encode outside: ArgumentError 2006 Error #2006: The supplied index is out of bounds.", "encode part: 2x2",
    "encode null rect: TypeError 2007 Error #2007: Parameter rect must be non-null.",
    "encode null compressor: TypeError 2007 Error #2007: Parameter compressor must be non-null.",
    "encode object: ArgumentError 2004 Error #2004: One of the parameters is invalid.", "encode jpegxr: null 1",
    "encode into: true 000102030405060708098950 true 2",
    "encode wide jpeg: Error 3699 Error #3699: Requested Operation failed to complete", "encode wide png: true"};

// The lines that differ by the root movie's version (size limits).
const std::map<int, std::map<std::string, std::string>> kByVersion = {
    {9,
     {{"2881 x 1", "ArgumentError 2015 Error #2015: Invalid BitmapData."},
      {"8191 x 2048", "ArgumentError 2015 Error #2015: Invalid BitmapData."},
      {"8192 x 1", "ArgumentError 2015 Error #2015: Invalid BitmapData."},
      {"4096 x 4096", "ArgumentError 2015 Error #2015: Invalid BitmapData."},
      {"encode wide jpeg", "ArgumentError 2015 Error #2015: Invalid BitmapData."},
      {"encode wide png", "ArgumentError 2015 Error #2015: Invalid BitmapData."}}},
    {10,
     {{"8192 x 1", "ArgumentError 2015 Error #2015: Invalid BitmapData."},
      {"4096 x 4096", "ArgumentError 2015 Error #2015: Invalid BitmapData."},
      {"encode wide jpeg", "ArgumentError 2015 Error #2015: Invalid BitmapData."},
      {"encode wide png", "ArgumentError 2015 Error #2015: Invalid BitmapData."}}},
    {13, {}},
};

// Each version runs its own program, BitmapErrors9, 10 or 13, against the version 13 lines with
// that version's changes put in. The sizes sit on the limits: version 9 takes 2880 x 2880 but not
// 2881 x 1; version 10 takes 8191 x 2048, which is 16,775,168 pixels, but neither 8192 x 1 nor
// 4096 x 4096, which is 16,777,216; version 13 takes them all. A further version needs both a row
// in kByVersion and a program of that name.
TEST(FlashBitmapData, FailuresAndEdgeRulesBySwfVersion) {
    for (const auto& [version, changes] : kByVersion) {
        // A fresh copy for each version, so that replacements made for version 9 do not carry over
        // into version 10.
        auto want = kVersion13;
        for (auto& line : want) {
            // Cuts at the first ": " only, as results hold that text too: "2881 x 1: 2881" gives
            // the key "2881 x 1", and an error's own "Error #2015: " is left alone. A line without
            // the separator would be its own key.
            const auto key = line.substr(0, line.find(": "));
            // For version 9 "2881 x 1: 2881" becomes "2881 x 1: ArgumentError 2015 Error #2015:
            // Invalid BitmapData." A key in the table that matches no line changes nothing and
            // raises no error here.
            if (auto it = changes.find(key); it != changes.end()) line = key + ": " + it->second;
        }
        const auto run = run_harness(program("BitmapErrors" + std::to_string(version)), 1);
        // A failed run ends the whole test, leaving later versions untried, whereas differing
        // traces below are reported and the loop goes on.
        ASSERT_EQ(run.status, 0) << run.errors;
        auto got = run.traces;
        while (!got.empty() && got.back().empty()) got.pop_back();
        EXPECT_EQ(got, want) << "SWF " << version << "\n" << run.errors;
    }
}

// Sprites with gradients, nested transforms and alpha drawn into a BitmapData
// equal the harness's picture of the same display list, pixel for pixel.
TEST(FlashBitmapData, DrawEqualsTheFrame) {
    testlib::TempFolder folder("draws");
    const auto frames = folder.path / "frames";
    // One run writes both the picture and the traces, so the two things compared come from the
    // same display list. The quotes keep paths with spaces whole, and error output joins the log
    // so that a failure can show it.
    const std::string cmd = std::string(HARNESS_EXE) + " '" + program("BitmapDraws") + "' 1 '" + frames.string() +
                            "' '--trace=" + (folder.path / "traces").string() + "' >'" +
                            (folder.path / "log").string() + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << testlib::read_file(folder.path / "log");
    std::uint32_t w = 0, h = 0;
    const auto frame = pennon_loading::testing::read_png(frames / "frame_0001.png", w, h);
    ASSERT_TRUE(frame);
    ASSERT_EQ(w, 160u);
    ASSERT_EQ(h, 120u);
    const auto traces = lines_of(testlib::read_file(folder.path / "traces"));
    // One trace for each of the 120 rows, then the summary line at index 120, which the last check
    // reads. More lines may follow.
    ASSERT_GE(traces.size(), 121u);
    // Differences are counted and checked once after the loops, since a check for each of the
    // 19,200 pixels could flood the log.
    int differing = 0, drawn = 0;
    for (std::uint32_t y = 0; y < h; ++y) {
        // Each pixel is six hex digits with nothing between them, so a row is 960 characters. A
        // shorter row would make substr below throw or cut a pixel short.
        ASSERT_EQ(traces[y].size(), 6u * w) << y;
        for (std::uint32_t x = 0; x < w; ++x) {
            // For x = 2 this takes characters 12 to 17; "FF8000" there gives 0xFF8000.
            const auto v = std::stoul(traces[y].substr(6 * x, 6), nullptr, 16);
            // The picture has four bytes to a pixel, row after row: x = 2, y = 1 starts at byte
            // (160 + 2) * 4 = 648.
            const std::uint8_t* p = &(*frame)[(std::size_t{y} * w + x) * 4];
            if (v != 0xFFFFFF) ++drawn;
            // 0xFF8000 splits into 255, 128 and 0. Six digits leave nothing above red, so it needs
            // no mask. The picture's fourth byte is not compared, as the traces carry no alpha.
            if ((v >> 16) != p[0] || ((v >> 8) & 255) != p[1] || (v & 255) != p[2]) ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
    // Two all-white pictures would also agree, so more than 4000 of the pixels must be something
    // other than white.
    EXPECT_GT(drawn, 4000);
    EXPECT_EQ(traces[120], "offset draw: 0 clip bounds 4 6 6 4 tinted true");
}

}  // namespace

}  // namespace bitmap_data_test
