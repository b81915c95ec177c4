/*
 * Checks which spellings the text-to-enum parsers accept. Stage quality matches in any letter
 * case, while the other parsers given a wrongly cased word return an empty result instead of a
 * fallback value. Text arrives as UTF-16 or, for stage quality, also as a narrow string view.
 */
#include "render/render_enums.hpp"

#include <gtest/gtest.h>

namespace pennon_render::render_enums_test {
namespace {

TEST(RenderEnums, QualityIgnoresCaseOthersDoNot) {
    EXPECT_EQ(stage_quality_from(u"HIGH"), StageQuality::High);
    EXPECT_EQ(stage_quality_from(std::string_view("High")), StageQuality::High);
    EXPECT_EQ(stage_quality_from(u"8X8LINEAR"), StageQuality::High8x8Linear);
    EXPECT_EQ(stage_quality_from(u"16x16"), StageQuality::High16x16);
    // Trailing spaces are not trimmed, and empty text does not stand for a default quality.
    EXPECT_FALSE(stage_quality_from(u"high "));
    EXPECT_FALSE(stage_quality_from(u""));
    // Writing gives the lower-case word, whatever case was read.
    EXPECT_EQ(stage_quality_text(StageQuality::High8x8Linear), "8x8linear");
    EXPECT_FALSE(pixel_snapping_from(u"Always"));
    EXPECT_EQ(pixel_snapping_from(u"never"), PixelSnapping::Never);
    EXPECT_FALSE(program_type_from(u"Vertex"));
    EXPECT_EQ(program_type_from(u"fragment"), ProgramType::Fragment);
    EXPECT_EQ(texture_format_from(u"bgraPacked4444"), Context3DTextureFormat::BgraPacked4444);
    EXPECT_EQ(blend_factor_from(u"zero"), Context3DBlendFactor::Zero);
    EXPECT_EQ(compare_mode_from(u"greaterEqual"), Context3DCompareMode::GreaterEqual);
    EXPECT_EQ(stencil_action_from(u"keep"), Context3DStencilAction::Keep);
    EXPECT_EQ(triangle_face_from(u"frontAndBack"), Context3DTriangleFace::FrontAndBack);
    // A 16-bit unit whose low byte is a letter is not that letter.
    EXPECT_FALSE(program_type_from(std::u16string_view(u"v\u0165rtex")));
    for (auto empty : {blend_factor_from(u""), blend_factor_from(u"ZERO")}) EXPECT_FALSE(empty);
}

}  // namespace
}  // namespace pennon_render::render_enums_test
