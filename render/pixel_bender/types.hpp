#pragma once
// A Pixel Bender parameter's typed value, one variant per type code of the
// format (1 float .. 16 bool4). Matrix components keep the shader's order.
#include <array>
#include <cstdint>
#include <string>
#include <variant>

namespace pennon_pixel_bender {

template <std::size_t N>
struct Floats {
    std::array<float, N> v{};
    bool operator==(const Floats&) const = default;
};
template <std::size_t N>
struct Shorts {
    std::array<std::int16_t, N> v{};
    bool operator==(const Shorts&) const = default;
};

struct TFloat : Floats<1> {};
struct TFloat2 : Floats<2> {};
struct TFloat3 : Floats<3> {};
struct TFloat4 : Floats<4> {};
struct TFloat2x2 : Floats<4> {};
struct TFloat3x3 : Floats<9> {};
struct TFloat4x4 : Floats<16> {};
struct TInt : Shorts<1> {};
struct TInt2 : Shorts<2> {};
struct TInt3 : Shorts<3> {};
struct TInt4 : Shorts<4> {};
struct TString {
    std::string text;
    bool operator==(const TString&) const = default;
};
struct TBool : Shorts<1> {};
struct TBool2 : Shorts<2> {};
struct TBool3 : Shorts<3> {};
struct TBool4 : Shorts<4> {};

// Variant index + 1 is the format's type code.
using PixelBenderType = std::variant<TFloat, TFloat2, TFloat3, TFloat4, TFloat2x2, TFloat3x3, TFloat4x4, TInt, TInt2,
                                     TInt3, TInt4, TString, TBool, TBool2, TBool3, TBool4>;

// The format's code of each type.
enum class PixelBenderTypeCode : std::uint8_t {
    TFloat = 1,
    TFloat2,
    TFloat3,
    TFloat4,
    TFloat2x2,
    TFloat3x3,
    TFloat4x4,
    TInt,
    TInt2,
    TInt3,
    TInt4,
    TString,
    TBool,
    TBool2,
    TBool3,
    TBool4,
};

inline PixelBenderTypeCode type_code(const PixelBenderType& t) {
    return static_cast<PixelBenderTypeCode>(t.index() + 1);
}

}  // namespace pennon_pixel_bender
