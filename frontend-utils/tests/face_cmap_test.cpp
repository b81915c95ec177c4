// Which character maps count for the glyph test, on faces built to show each
// rule: Unicode platforms and encodings, the formats that may carry the full
// repertoire, and the member of a collection that its index selects.
#include <gtest/gtest.h>

#include "frontend-utils/font_fallback.hpp"
#include "frontend-utils/fuzz/sfnt_builder.hpp"

namespace pennon_frontend::face_cmap_test {
namespace {

TEST(FaceHasChar, OnlyUnicodeMapsCount) {
    struct Case {
        std::uint16_t platform, encoding, format;
        bool counts;
    };
    const Case cases[] = {
        {0, 3, 4, true},   {0, 4, 12, true},  {3, 1, 4, true},
        {3, 10, 12, true}, {3, 10, 4, false},  // the full repertoire only in formats 12 and 13
        {3, 0, 4, false},                      // Windows symbol
        {1, 0, 4, false},                      // Macintosh Roman
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.platform << "/" << c.encoding << " format " << c.format);
        const auto file = sfnt::face_with_cmap(sfnt::cmap_one(c.platform, c.encoding, c.format, 0x41, 0x45));
        EXPECT_EQ(face_has_char(file, 0, U'C'), c.counts);
        EXPECT_FALSE(face_has_char(file, 0, U'Z'));
    }
}

TEST(FaceHasChar, ACollectionAnswersForTheFaceItsIndexSelects) {
    const auto file =
        sfnt::collection({sfnt::cmap_one(3, 1, 4, 0x41, 0x45), sfnt::cmap_one(3, 10, 12, 0x1F600, 0x1F601)});
    EXPECT_TRUE(face_has_char(file, 0, U'A'));
    EXPECT_FALSE(face_has_char(file, 0, 0x1F600));
    EXPECT_TRUE(face_has_char(file, 1, 0x1F600));
    EXPECT_FALSE(face_has_char(file, 1, U'A'));
    EXPECT_FALSE(face_has_char(file, 2, U'A'));
    const sfnt::Bytes cut(file.begin(), file.begin() + 40);
    EXPECT_FALSE(face_has_char(cut, 0, U'A'));
}

}  // namespace
}  // namespace pennon_frontend::face_cmap_test
