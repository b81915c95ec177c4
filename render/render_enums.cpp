/*
 * Converts between enumeration values and the words scripts use for them. A parser hands its word
 * table to pick, which turns the position of the matching word into the value, or to pick_named,
 * which reads the value stored beside the word. Both compare through same and give nullopt when no
 * word fits, leaving the caller to decide what a bad name means.
 */
#include "render/render_enums.hpp"

#include <array>

namespace pennon_render {

namespace {

// The position of a word is its StageQuality value in both directions, so the order must follow
// the enumeration. Words stay in lower case because the any-case comparison folds only the
// incoming text.
constexpr std::array<std::string_view, 8> kQuality = {"low", "medium",    "high",  "best",
                                                      "8x8", "8x8linear", "16x16", "16x16linear"};

template <class Units>
bool same(Units text, std::string_view word, bool any_case) {
    // Equal length is required first, so a prefix such as "8x8" can't match "8x8linear", and the
    // loop can index both strings by one counter.
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        // Units are widened, not narrowed: a 16-bit unit 0x0161 stays 0x161 and can't pass for 'a'
        // (0x61).
        std::uint32_t c = static_cast<std::uint32_t>(text[i]);
        // Only ASCII capitals fold: 'H' (72) plus 32 gives 'h' (104). Other letters are compared
        // as they are.
        if (any_case && c >= 'A' && c <= 'Z') c += 'a' - 'A';
        if (c != static_cast<unsigned char>(word[i])) return false;
    }
    return true;
}

// The cast is right only if E counts up from zero in the order of the words; reordering either
// side still compiles but returns wrong values. N must also equal the number of words given, since
// spare entries would be empty views and match an empty text.
template <class E, std::size_t N, class Units>
std::optional<E> pick(Units text, const std::array<std::string_view, N>& words, bool any_case = false) {
    for (std::size_t i = 0; i < N; ++i)
        if (same(text, words[i], any_case)) return static_cast<E>(i);
    return std::nullopt;
}

// Names with their values, for enumerations declared in another order.
template <class E, std::size_t N, class Units>
std::optional<E> pick_named(Units text, const std::array<std::pair<std::string_view, E>, N>& names) {
    for (const auto& [word, value] : names)
        if (same(text, word, false)) return value;
    return std::nullopt;
}

}  // namespace

// The index is not range-checked, so q must be one of the eight listed qualities. The view points
// at a string literal and stays valid for the whole run.
std::string_view stage_quality_text(StageQuality q) { return kQuality[static_cast<std::size_t>(q)]; }

std::optional<StageQuality> stage_quality_from(std::u16string_view t) { return pick<StageQuality>(t, kQuality, true); }
std::optional<StageQuality> stage_quality_from(std::string_view t) { return pick<StageQuality>(t, kQuality, true); }

std::optional<PixelSnapping> pixel_snapping_from(std::u16string_view t) {
    return pick<PixelSnapping>(t, std::array<std::string_view, 3>{"always", "auto", "never"});
}
// Values are paired with their words here, so the table can stay alphabetical whatever order the
// enumeration has.
std::optional<Context3DBlendFactor> blend_factor_from(std::u16string_view t) {
    using B = Context3DBlendFactor;
    return pick_named(
        t, std::array<std::pair<std::string_view, B>, 10>{{{"destinationAlpha", B::DestinationAlpha},
                                                           {"destinationColor", B::DestinationColor},
                                                           {"one", B::One},
                                                           {"oneMinusDestinationAlpha", B::OneMinusDestinationAlpha},
                                                           {"oneMinusDestinationColor", B::OneMinusDestinationColor},
                                                           {"oneMinusSourceAlpha", B::OneMinusSourceAlpha},
                                                           {"oneMinusSourceColor", B::OneMinusSourceColor},
                                                           {"sourceAlpha", B::SourceAlpha},
                                                           {"sourceColor", B::SourceColor},
                                                           {"zero", B::Zero}}});
}
std::optional<Context3DCompareMode> compare_mode_from(std::u16string_view t) {
    using C = Context3DCompareMode;
    return pick_named(t, std::array<std::pair<std::string_view, C>, 8>{{{"never", C::Never},
                                                                        {"less", C::Less},
                                                                        {"equal", C::Equal},
                                                                        {"lessEqual", C::LessEqual},
                                                                        {"greater", C::Greater},
                                                                        {"notEqual", C::NotEqual},
                                                                        {"greaterEqual", C::GreaterEqual},
                                                                        {"always", C::Always}}});
}
// Position decides the value: "keep" gives 5, so a new action has to go in at the same place here
// and in the enumeration.
std::optional<Context3DStencilAction> stencil_action_from(std::u16string_view t) {
    return pick<Context3DStencilAction>(
        t, std::array<std::string_view, 8>{"decrementSaturate", "decrementWrap", "incrementSaturate", "incrementWrap",
                                           "invert", "keep", "set", "zero"});
}
std::optional<Context3DTriangleFace> triangle_face_from(std::u16string_view t) {
    return pick<Context3DTriangleFace>(t, std::array<std::string_view, 4>{"none", "back", "front", "frontAndBack"});
}
std::optional<Context3DTextureFormat> texture_format_from(std::u16string_view t) {
    return pick<Context3DTextureFormat>(
        t, std::array<std::string_view, 6>{"bgra", "bgraPacked4444", "bgrPacked565", "compressed", "compressedAlpha",
                                           "rgbaHalfFloat"});
}
std::optional<ProgramType> program_type_from(std::u16string_view t) {
    return pick<ProgramType>(t, std::array<std::string_view, 2>{"vertex", "fragment"});
}

}  // namespace pennon_render
