// Writes the generated VP6 corpus: COUNT FLV files and a manifest with one line
// per file: name, codec, declared width and height, frame count.
// Usage: vp6_generate OUT_DIR COUNT
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "testlib/vp6gen/vp6_generator.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vp6_generate OUT_DIR COUNT\n");
        return 2;
    }
    const std::string dir = argv[1];
    const int count = std::atoi(argv[2]);
    std::ofstream manifest(dir + "/manifest.txt");
    for (int i = 0; i < count; ++i) {
        const vp6gen::StreamOptions o = vp6gen::corpus_options(i);
        const auto frames = vp6gen::generate(o);
        const auto flv = vp6gen::write_flv(frames, o);
        char index[16];
        std::snprintf(index, sizeof index, "%03d_", i);
        const std::string name = index + vp6gen::describe(o);
        std::ofstream(dir + "/" + name + ".flv", std::ios::binary)
            .write(reinterpret_cast<const char*>(flv.data()), static_cast<std::streamsize>(flv.size()));
        manifest << name << ' ' << (o.alpha ? 5 : 4) << ' ' << 16 * o.mb_w - o.crop_w << ' ' << 16 * o.mb_h - o.crop_h
                 << ' ' << frames.size() << '\n';
    }
    return manifest ? 0 : 1;
}
