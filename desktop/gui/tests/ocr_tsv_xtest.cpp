// The hosts' screen reading in the process against the tools it replaced: a
// picture of light and dark words made black and white as ImageMagick makes
// it, and read as the tesseract command reads ImageMagick's 1-bit PNG.
#include "desktop/gui/tests/ocr_tsv.hpp"
#include "testlib/files/temp_folder.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace pennon_gui::testing {
namespace {

std::string output_of(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n = 0; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

std::vector<std::uint8_t> ppm_pixels(const std::string& path, int& width, int& height) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int max = 0;
    in >> magic >> width >> height >> max;
    in.get();
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    return in ? rgb : std::vector<std::uint8_t>{};
}

TEST(OcrInProcess, ThresholdAndReadingMatchImageMagickAndTheCommand) {
    const testlib::TempFolder dir{"ocr-tsv"};
    const auto shot = (dir.path / "shot.ppm").string();
    // Smoothed words in greys about the threshold, over a gradient: every
    // luma near 80% and 20% of the range occurs, in each channel's mix.
    ASSERT_EQ(std::system(("convert -size 480x120 gradient:'#c0d0ff-#f0e0c0' -font DejaVu-Sans -pointsize 22 "
                           "-fill '#303030' -annotate +10+40 'File Open Preferences' -fill '#b0b8a8' "
                           "-annotate +10+90 'Volume controls' -depth 8 " +
                           shot)
                              .c_str()),
              0);
    int width = 0, height = 0;
    const auto rgb = ppm_pixels(shot, width, height);
    ASSERT_EQ(rgb.size(), 480u * 120 * 3);
    for (const bool negate : {false, true}) {
        SCOPED_TRACE(negate ? "negated" : "as drawn");
        const auto bw = (dir.path / "bw.png").string();
        ASSERT_EQ(
            std::system(
                ("convert " + shot + (negate ? " -negate" : "") + " -colorspace Gray -threshold 80% " + bw).c_str()),
            0);
        const auto pbm = (dir.path / "bw.pbm").string();
        ASSERT_EQ(std::system(("convert " + bw + " " + pbm).c_str()), 0);
        // P4: rows of bits, 1 for black.
        std::ifstream in(pbm, std::ios::binary);
        std::string magic;
        int w = 0, h = 0;
        in >> magic >> w >> h;
        in.get();
        ASSERT_EQ(magic, "P4");
        const Bilevel ours = threshold(rgb, width, height, 80, negate);
        int differ = 0, black = 0;
        const int stride = (w + 7) / 8;
        std::vector<char> row(static_cast<std::size_t>(stride));
        for (int y = 0; y < h; ++y) {
            in.read(row.data(), stride);
            for (int x = 0; x < w; ++x) {
                const int theirs = (row[static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1;
                black += theirs;
                differ += theirs != ours.black[static_cast<std::size_t>(y) * w + x];
            }
        }
        EXPECT_EQ(differ, 0);
        // Words of both colours on both sides of the threshold.
        EXPECT_GT(black, 200);
        EXPECT_LT(black, w * h - 200);
        const std::string command =
            output_of("OMP_THREAD_LIMIT=1 tesseract " + bw + " stdout -l eng --psm 11 tsv 2>/dev/null");
        EXPECT_NE(command.find("Preferences"), std::string::npos) << command;
        EXPECT_EQ(ocr_tsv(bw, "eng", 11), command);
        EXPECT_EQ(ocr_tsv(ours, "eng", 11), command);
    }
}

}  // namespace
}  // namespace pennon_gui::testing
