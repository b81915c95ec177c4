// Writes writer movies that play generated VP6 and VP6-with-alpha streams: a
// DefineVideoStream, one VideoFrame tag a frame and the video placed at the
// stage's origin, moved to the next frame's ratio every frame; beside each the
// FLV of the same stream, for ffmpeg's decode, and a manifest line like the
// corpus's (name, codec, declared width and height, frame count); and a
// movie of small pictures whose stream declares 16,383 x 16,383.
// Usage: vp6_movies OUT_DIR
#include <cstdio>
#include <fstream>
#include <string>

#include "swfbuild/swf_builder.hpp"
#include "testlib/vp6gen/vp6_generator.hpp"

namespace {

void write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vp6_movies OUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::ofstream manifest(dir + "/movies.txt");
    for (const bool alpha : {false, true}) {
        vp6gen::StreamOptions o;
        o.seed = alpha ? 811 : 807;
        o.mb_w = 10;
        o.mb_h = 8;
        o.crop_w = 6;
        o.crop_h = 4;
        o.frames = 40;
        o.key_interval = 16;
        o.quant_min = 8;
        o.quant_max = 50;
        o.alpha = alpha;
        o.coefficients = alpha ? vp6gen::Coefficients::Bool : vp6gen::Coefficients::Mixed;
        const auto frames = vp6gen::generate(o);
        const std::uint16_t w = static_cast<std::uint16_t>(16 * o.mb_w - o.crop_w);
        const std::uint16_t h = static_cast<std::uint16_t>(16 * o.mb_h - o.crop_h);
        const auto n = static_cast<std::uint16_t>(frames.size());

        swfbuild::MovieBuilder m(8);
        m.stage(w, h).frame_rate(30).background(swfbuild::Rgba{40, 90, 200, 255});
        m.define_video_stream(1, n, w, h, alpha ? 5 : 4);
        std::vector<swfbuild::Bytes> packets;
        for (const auto& f : frames) packets.push_back(f.data);
        m.video_timeline(1, packets);
        m.end();
        const std::string name = alpha ? "movie_vp6a" : "movie_vp6";
        write(dir + "/" + name + ".swf", m.build());
        write(dir + "/" + name + ".flv", vp6gen::write_flv(frames, o));
        manifest << name << ' ' << (alpha ? 5 : 4) << ' ' << w << ' ' << h << ' ' << frames.size() << '\n';
    }
    {
        // What a movie declares is only the size it is shown at.
        vp6gen::StreamOptions o;
        o.seed = 823;
        o.mb_w = 3;
        o.mb_h = 2;
        o.frames = 12;
        o.key_interval = 6;
        o.quant_min = 56;
        o.quant_max = 63;
        o.big_coefficients = 0;
        const auto frames = vp6gen::generate(o);
        swfbuild::MovieBuilder m(8);
        m.stage(48, 32).frame_rate(30).background(swfbuild::Rgba{40, 90, 200, 255});
        m.define_video_stream(1, static_cast<std::uint16_t>(frames.size()), 16383, 16383, 4);
        std::vector<swfbuild::Bytes> packets;
        for (const auto& f : frames) packets.push_back(f.data);
        m.video_timeline(1, packets);
        m.end();
        write(dir + "/movie_vp6_largest.swf", m.build());
        write(dir + "/movie_vp6_largest.flv", vp6gen::write_flv(frames, o));
        manifest << "movie_vp6_largest 4 16383 16383 " << frames.size() << '\n';
    }
    return manifest ? 0 : 1;
}
