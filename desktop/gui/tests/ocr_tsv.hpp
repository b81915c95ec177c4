#pragma once
// Tesseract's reading of a picture, in the process: its engines start once
// for each set of languages (a start is most of what a small reading costs).
// Its OpenMP workers spin while they wait: the tests' runs give it one thread
// (OMP_THREAD_LIMIT=1 in their environment).
#include <cstdint>
#include <string>
#include <vector>

namespace pennon_gui::testing {

// A black and white picture: one byte a pixel, rows of `width`, 1 for black.
struct Bilevel {
    int width = 0, height = 0;
    std::vector<std::uint8_t> black;
};

// RGB rows made black on white as `convert -colorspace Gray -threshold P%`
// makes them (`-negate` first when `negate`): white where the Rec. 709 luma,
// at 16 bits, is above P% of its range.
Bilevel threshold(const std::vector<std::uint8_t>& rgb, int width, int height, double percent, bool negate);

// The words of a picture as `tesseract IMAGE stdout -l LANGUAGES --psm PSM
// tsv` prints them, its header line first; empty when the picture or the
// languages can't be read. The picture is a file, or black and white pixels
// (read as the command reads them from a 1-bit PNG).
std::string ocr_tsv(const std::string& image, const std::string& languages, int psm);
std::string ocr_tsv(const Bilevel& picture, const std::string& languages, int psm);

}  // namespace pennon_gui::testing
