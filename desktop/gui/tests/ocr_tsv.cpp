/*
 * Reads words from a picture with Tesseract and returns them as tab-separated rows under a header
 * line. Both ocr_tsv forms end in read, one loading a file and the other packing a Bilevel,
 * usually from threshold, into a 1-bit Pix. The engines are shared state, kept per language string
 * for the life of the process.
 */
#include "desktop/gui/tests/ocr_tsv.hpp"

#include <allheaders.h>
#include <tesseract/baseapi.h>

#include <cmath>
#include <map>
#include <memory>

namespace pennon_gui::testing {
namespace {

tesseract::TessBaseAPI* engine(const std::string& languages) {
    static std::map<std::string, std::unique_ptr<tesseract::TessBaseAPI>> engines;
    auto& slot = engines[languages];
    if (!slot) {
        auto api = std::make_unique<tesseract::TessBaseAPI>();
        // A failed start leaves the slot null, so the next call for these languages tries again.
        if (api->Init(nullptr, languages.c_str()) != 0) return nullptr;
        // The command's notes ("Estimating resolution as ...") went to a stderr nobody read.
        api->SetVariable("debug_file", "/dev/null");
        slot = std::move(api);
    }
    return slot.get();
}

// Reads and destroys the picture.
std::string read(Pix* pix, const std::string& languages, int psm) {
    tesseract::TessBaseAPI* api = engine(languages);
    if (!pix || !api) {
        pixDestroy(&pix);
        return {};
    }
    api->SetPageSegMode(static_cast<tesseract::PageSegMode>(psm));
    api->SetImage(pix);
    std::unique_ptr<char[]> rows(api->GetTSVText(0));
    // Drops the picture and results but keeps the loaded languages for the next reading.
    api->Clear();
    pixDestroy(&pix);
    std::string out = "level\tpage_num\tblock_num\tpar_num\tline_num\tword_num\tleft\ttop\twidth\theight\tconf\ttext\n";
    if (rows) out += rows.get();
    return out;
}

}  // namespace

Bilevel threshold(const std::vector<std::uint8_t>& rgb, int width, int height, double percent, bool negate) {
    Bilevel out{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
    // ImageMagick's 16-bit quantum, its luma rounded to it, and its comparison.
    const double limit = percent / 100 * 65535.0;
    // Pixels that a short `rgb` doesn't reach stay 0, white.
    for (std::size_t i = 0; i < out.black.size() && 3 * i + 2 < rgb.size(); ++i) {
        double c[3];
        for (int k = 0; k < 3; ++k) c[k] = 257.0 * (negate ? 255 - rgb[3 * i + k] : rgb[3 * i + k]);
        const double luma = std::floor(0.212656 * c[0] + 0.715158 * c[1] + 0.072186 * c[2] + 0.5);
        // At 80% the limit is 52428: grey 204 gives 204 x 257 = 52428, not above it, so black; 205
        // gives 52685, white.
        out.black[i] = luma > limit ? 0 : 1;
    }
    return out;
}

std::string ocr_tsv(const std::string& image, const std::string& languages, int psm) {
    return read(pixRead(image.c_str()), languages, psm);
}

std::string ocr_tsv(const Bilevel& picture, const std::string& languages, int psm) {
    Pix* pix = pixCreate(picture.width, picture.height, 1);
    if (!pix) return {};
    // Leptonica's 1 bit is black, as it reads a 1-bit PNG.
    l_uint32* data = pixGetData(pix);
    // Rows are counted in 32-bit words, padding included.
    const int wpl = pixGetWpl(pix);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.black[static_cast<std::size_t>(y) * picture.width + x]) SET_DATA_BIT(data + y * wpl, x);
    return read(pix, languages, psm);
}

}  // namespace pennon_gui::testing
