#pragma once
// Test support: writes VP6 and VP6-with-alpha streams of random content that are
// valid by construction. Every decision is drawn at random and written with the
// probability the decoder will read it at, from models kept here the way an
// encoder keeps them.
#include <cstdint>
#include <string>
#include <vector>

namespace vp6gen {

enum class Coefficients : std::uint8_t { Bool, Huffman, Mixed };

struct StreamOptions {
    std::uint32_t seed = 1;
    std::uint8_t mb_w = 2, mb_h = 2;
    std::uint8_t crop_w = 0, crop_h = 0;  // the FLV adjust nibbles: declared = coded - crop
    std::uint8_t version = 6;             // 6, 7 or 8
    std::uint8_t profile = 3;             // 0 or 3
    bool interlaced = false;
    bool alpha = false;
    bool multistream = true;  // profile 3 only; profile 0 always has two partitions
    Coefficients coefficients = Coefficients::Bool;
    std::uint8_t quant_min = 0, quant_max = 63;
    int frames = 6;
    int key_interval = 4;  // every n-th frame is a key frame
    // Filters (profile 3): loop filter on some frames, and the bicubic choice:
    // 0 fixed bilinear unless profile 3 asks, 1 always bicubic, 2 automatic.
    bool loop_filter = true;
    int filter_mode = 2;
    // Percent of coefficient tokens drawn from the largest category.
    int big_coefficients = 3;
    // Key frames of another size, every `resize_every` key frames (0: never).
    int resize_every = 0;
};

// One frame as a VideoFrame tag carries it (for alpha: the 24-bit offset, the
// colour stream, the alpha stream) and whether it is a key frame.
struct Frame {
    std::vector<std::uint8_t> data;
    bool key = false;
    std::uint8_t mb_w = 0, mb_h = 0;
};

std::vector<Frame> generate(const StreamOptions& options);

// An FLV file of the frames (codec 4 or 5), with the adjust byte.
std::vector<std::uint8_t> write_flv(const std::vector<Frame>& frames, const StreamOptions& options);

// The hostile form: each frame keeps its first `keep` bytes (the headers) and
// the rest is replaced by seeded random bytes.
std::vector<Frame> scramble(const std::vector<Frame>& frames, std::uint32_t seed, std::size_t keep);

// A stream's options from a corpus index, covering the settings in turn.
StreamOptions corpus_options(int index);
std::string describe(const StreamOptions& options);

}  // namespace vp6gen
