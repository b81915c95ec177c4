/*
 * Compares two shader arguments for equality, first by variant alternative and then field by
 * field, leaving raw textures to their own virtual equals.
 */
#include "render/pixel_bender_args.hpp"

namespace pennon_render {

namespace {

bool same_image_texture(const std::optional<ImageInputTexture>& a, const std::optional<ImageInputTexture>& b) {
    if (!a || !b) return !a && !b;
    if (a->index() != b->index()) return false;
    if (const auto* bitmap = std::get_if<BitmapHandle>(&*a)) return *bitmap == std::get<BitmapHandle>(*b);
    if (const auto* raw = std::get_if<std::shared_ptr<const RawTexture>>(&*a)) {
        const auto& other = std::get<std::shared_ptr<const RawTexture>>(*b);
        // Two null pointers count as different here, unlike two absent textures, which are equal;
        // the null checks also guard both dereferences.
        return *raw && other && (*raw)->equals(*other);
    }
    return false;
}

}  // namespace

bool same_argument(const PixelBenderShaderArgument& a, const PixelBenderShaderArgument& b) {
    // Once the alternatives match, the std::get calls on b below cannot throw.
    if (a.index() != b.index()) return false;
    if (const auto* value = std::get_if<ValueInput>(&a)) {
        const auto& other = std::get<ValueInput>(b);
        return value->index == other.index && value->value == other.value;
    }
    const auto& image = std::get<ImageInput>(a);
    const auto& other = std::get<ImageInput>(b);
    return image.index == other.index && image.channels == other.channels && image.name == other.name &&
           same_image_texture(image.texture, other.texture);
}

}  // namespace pennon_render
