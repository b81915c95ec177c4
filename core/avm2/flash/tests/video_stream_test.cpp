// A NetStream playing an FLV ffmpeg made into a Video: the status events and
// rules a script meets, the decoded size the Video reports, and the paused picture against ffmpeg's own decode
// of the same frame (Screen Video is lossless: no difference is allowed).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "net_movie.hpp"
#include "testlib/logs/log_lines.hpp"

namespace video_stream_test {

namespace {

using flash_net_test::NetMovie;

// The ffmpeg command below spells the size out as 64x48, so these two have to change together with
// that literal. kRate is spliced into the command and later turns a stream time into a frame
// number.
constexpr int kWidth = 64, kHeight = 48, kRate = 2;

// A file that cannot be opened gives an empty vector, which the size check on the decoded frames
// then rejects.
std::vector<std::uint8_t> read_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(As3NetStreamVideo, APausedPictureIsFfmpegsDecode) {
    pennon::testing::LogLines log(std::string("pennon_core::stub"));
    NetMovie p("Videos", {}, [](const std::filesystem::path& folder) {
        const std::string clip = (folder / "clip.flv").string();
        const std::string make =
            "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=" + std::to_string(kRate) +
            ":duration=3 -c:v flashsv " + clip;
        // A failed ASSERT returns from this lambda only; the test body still goes on to its own
        // ok() check.
        ASSERT_EQ(std::system(make.c_str()), 0);
        const std::string decode = "ffmpeg -hide_banner -loglevel error -y -i " + clip + " -f rawvideo -pix_fmt rgba " +
                                   (folder / "frames.rgba").string();
        ASSERT_EQ(std::system(decode.c_str()), 0);
    });
    ASSERT_TRUE(p.ok());
    std::optional<double> paused_at;
    // Stepping stops at the first "time " line, so that the render below catches the held picture;
    // 120 steps bound the wait.
    for (int i = 0; i < 120 && !paused_at; ++i) {
        p.step();
        if (const auto t = p.starting("time "); !t.empty()) paused_at = std::stod(t.front().substr(5));
    }
    ASSERT_TRUE(paused_at) << p.out();
    const auto frames = read_bytes(p.folder() / "frames.rgba");
    const std::size_t frame_size = std::size_t{kWidth} * kHeight * 4;
    // Frame n covers the times from n/2 up to (n+1)/2 seconds: a pause at 1.3 gives floor(2.6),
    // frame 2.
    const auto shown = static_cast<std::size_t>(std::floor(*paused_at * kRate));
    // The whole frame must lie inside the file. Three seconds at rate 2 make 6 frames of 12288
    // bytes, so 5 is the last index that passes.
    ASSERT_LT((shown + 1) * frame_size, frames.size() + 1);
    ASSERT_GE(shown, 1u) << "the picture compared is not the first frame";
    const auto picture = p.headless().render();
    ASSERT_EQ(picture.size(), frame_size);
    int worst = 0;
    for (std::size_t i = 0; i < frame_size; ++i) {
        // Every fourth byte is alpha; only the colour channels are compared.
        if (i % 4 == 3) continue;
        worst = std::max(worst, std::abs(int(picture[i]) - int(frames[shown * frame_size + i])));
    }
    EXPECT_EQ(worst, 0) << "frame " << shown << " at " << *paused_at;
    // The script's later seeks run in these steps, so the picture has to be rendered before them.
    p.step(14);
    const std::vector<std::string> want_first = {
        "client is itself true",    "null client threw 2004",     "number client threw 2004",
        "negative size threw 2006", "4000 by 10 in SWF 10 made",  "too large threw 2006",
        "zero width made",          "before play 0 0 0 size 0x0", "status code=NetStream.Play.Start;level=status;",
    };
    const auto& lines = p.lines();
    // The range built from want_first.size() lines would run past the end of a shorter log.
    ASSERT_GE(lines.size(), want_first.size()) << p.out();
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + want_first.size()), want_first) << p.out();
    std::size_t at = 0;
    for (const char* step :
         {"status code=NetStream.Pause.Notify;description=Pausing;level=status;",
          "status code=NetStream.Pause.Notify;description=Pausing;level=status;", "paused loaded true", "time ",
          "shown 64x48", "held ", "status code=NetStream.SeekStart.Notify;description=Start Seeking 1500;level=status;",
          "status code=NetStream.SeekStart.Notify;description=Start Seeking 0;level=status;", "sought back 0",
          "playing again true"}) {
        // Entries match by prefix, and other lines may come between them. Each search starts after
        // the previous match, so the two equal Pause.Notify entries need two separate lines.
        std::size_t found = at;
        while (found < lines.size() && lines[found].rfind(step, 0) != 0) ++found;
        ASSERT_LT(found, lines.size()) << step << " in order in\n" << p.out();
        at = found + 1;
    }
    // The client heard the file's metadata (again when playback went back over it).
    const auto metas = p.starting("meta ");
    // Without this, the loop below would pass on an empty list.
    ASSERT_FALSE(metas.empty()) << p.out();
    for (const auto& m : metas) EXPECT_EQ(m, "meta 64 48");
    // The held time is the paused one.
    EXPECT_EQ(p.starting("held ").front().substr(5), p.starting("time ").front().substr(5));
    std::size_t stubs = 0;
    for (const auto& l : log.lines()) stubs += l.find("attachNetStream() with null argument") != std::string::npos;
    EXPECT_EQ(stubs, 1u);
}

}  // namespace

}  // namespace video_stream_test
