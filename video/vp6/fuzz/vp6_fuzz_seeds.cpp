// Seeds of the VP6 fuzz target: generated streams in its input layout.
// Usage: vp6_fuzz_seeds streams DIR
#include <filesystem>
#include <fstream>
#include <string>

#include "testlib/vp6gen/vp6_generator.hpp"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string dir = argv[2];
    std::filesystem::create_directories(dir);
    // From 24 on, streams that declare the largest size or none (as FLV
    // streams do), some changing their coded size at key frames.
    for (int i = 0; i < 36; ++i) {
        vp6gen::StreamOptions o = vp6gen::corpus_options(i);
        o.mb_w = static_cast<std::uint8_t>(std::min<int>(o.mb_w, 4));
        o.mb_h = static_cast<std::uint8_t>(std::min<int>(o.mb_h, 4));
        o.frames = std::min(o.frames, 5);
        const int declared = i < 24 ? 0 : i % 2 ? 2 : 4;
        if (i >= 30) o.resize_every = 1;
        std::string out = {static_cast<char>((o.alpha ? 1 : 0) | declared),
                           static_cast<char>(declared == 4 ? o.crop_w << 4 | o.crop_h : 4 * o.mb_w - o.crop_w / 4),
                           static_cast<char>(4 * o.mb_h - o.crop_h / 4)};
        for (const auto& f : vp6gen::generate(o)) {
            out += static_cast<char>(f.data.size() >> 8);
            out += static_cast<char>(f.data.size() & 0xff);
            out.append(f.data.begin(), f.data.end());
        }
        const char* kind = declared == 2 ? "_largest" : declared == 4 ? "_flv" : "";
        std::ofstream(dir + "/" + vp6gen::describe(o) + kind, std::ios::binary) << out;
    }
    return 0;
}
