// When two Pixel Bender arguments count as the same (shader filters compare
// their argument lists this way).
#include "render/pixel_bender_args.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace pixel_bender_args_test {

namespace {

using namespace pennon_render;
namespace pb = pennon_pixel_bender;

// Equality rests on the id alone, so two separately allocated objects with the same id count as
// equal.
class Raw final : public RawTexture {
public:
    explicit Raw(int id) : id(id) {}
    bool equals(const RawTexture& other) const override {
        // The pointer form of dynamic_cast gives null for another RawTexture type, so such a pair
        // compares unequal instead of throwing.
        const auto* raw = dynamic_cast<const Raw*>(&other);
        return raw && raw->id == id;
    }
    int id;
};

pb::TFloat2 pair(float a, float b) {
    pb::TFloat2 v;
    v.v = {a, b};
    return v;
}

TEST(PixelBenderArguments, SameArgumentFollowsKindIndexValueAndTexture) {
    const BitmapHandle bitmap = std::make_shared<BitmapHandleImpl>();
    // Built the same way as bitmap, so the false result for this pair comes from the handle's
    // identity.
    const BitmapHandle other_bitmap = std::make_shared<BitmapHandleImpl>();
    // Every call allocates a new Raw, so the pair with id 7 can match only through equals(), not
    // by comparing pointers.
    auto raw = [](int id) { return ImageInputTexture{std::shared_ptr<const RawTexture>(std::make_shared<Raw>(id))}; };
    // Float pixels are expected to differ even from a copy of themselves, unlike a shared bitmap
    // handle.
    const FloatPixels floats{1, 1, FloatPixelLayout::R, {0.5f}};
    pb::TInt one;
    one.v = {1};
    // Values follow float comparison, not bytes: NaN differs from itself, and 0.0 equals -0.0
    // although their sign bits differ. The type counts too, so an int 1 is not the pair (1, 0).
    const struct {
        PixelBenderShaderArgument a, b;
        bool same;
    } cases[] = {
        {ValueInput{0, pair(1, 2)}, ValueInput{0, pair(1, 2)}, true},
        {ValueInput{0, pair(1, 2)}, ValueInput{1, pair(1, 2)}, false},
        {ValueInput{0, pair(1, 2)}, ValueInput{0, pair(1, 3)}, false},
        {ValueInput{0, pair(NAN, 2)}, ValueInput{0, pair(NAN, 2)}, false},
        {ValueInput{0, pair(0.0f, 2)}, ValueInput{0, pair(-0.0f, 2)}, true},
        {ValueInput{0, one}, ValueInput{0, pair(1, 0)}, false},
        {ValueInput{0, pb::TString{"a"}}, ValueInput{0, pb::TString{"a"}}, true},
        {ValueInput{0, pair(1, 2)}, ImageInput{0, 4, "src", std::nullopt}, false},
        {ImageInput{0, 4, "src", std::nullopt}, ImageInput{0, 4, "src", std::nullopt}, true},
        {ImageInput{0, 4, "src", std::nullopt}, ImageInput{0, 3, "src", std::nullopt}, false},
        {ImageInput{0, 4, "src", std::nullopt}, ImageInput{0, 4, "dst", std::nullopt}, false},
        {ImageInput{0, 4, "src", bitmap}, ImageInput{0, 4, "src", bitmap}, true},
        {ImageInput{0, 4, "src", bitmap}, ImageInput{0, 4, "src", other_bitmap}, false},
        {ImageInput{0, 4, "src", bitmap}, ImageInput{0, 4, "src", std::nullopt}, false},
        {ImageInput{0, 4, "src", raw(7)}, ImageInput{0, 4, "src", raw(7)}, true},
        {ImageInput{0, 4, "src", raw(7)}, ImageInput{0, 4, "src", raw(8)}, false},
        {ImageInput{0, 4, "src", floats}, ImageInput{0, 4, "src", floats}, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(same_argument(cases[i].a, cases[i].b), cases[i].same) << "case " << i;
        // The answer must not depend on which argument comes first, even when the two are of
        // different kinds.
        EXPECT_EQ(same_argument(cases[i].b, cases[i].a), cases[i].same) << "case " << i << " swapped";
    }
}

}  // namespace

}  // namespace pixel_bender_args_test
