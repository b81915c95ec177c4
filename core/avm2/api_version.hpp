#pragma once
// The runtime versions from which a public definition is visible, in order.
#include <cstdint>
#include <string_view>

namespace pennon_core::avm2 {

// clang-format off
#define PENNON_API_VERSIONS(X)                                                                                \
    X(AllVersions) X(AIR_1_0) X(FP_10_0) X(AIR_1_5) X(AIR_1_5_1) X(FP_10_0_32) X(AIR_1_5_2) X(FP_10_1)        \
    X(AIR_2_0) X(AIR_2_5) X(FP_10_2) X(AIR_2_6) X(SWF_12) X(AIR_2_7) X(SWF_13) X(AIR_3_0) X(SWF_14)           \
    X(AIR_3_1) X(SWF_15) X(AIR_3_2) X(SWF_16) X(AIR_3_3) X(SWF_17) X(AIR_3_4) X(SWF_18) X(AIR_3_5) X(SWF_19)  \
    X(AIR_3_6) X(SWF_20) X(AIR_3_7) X(SWF_21) X(AIR_3_8) X(SWF_22) X(AIR_3_9) X(SWF_23) X(AIR_4_0) X(SWF_24)  \
    X(AIR_13_0) X(SWF_25) X(AIR_14_0) X(SWF_26) X(AIR_15_0) X(SWF_27) X(AIR_16_0) X(SWF_28) X(AIR_17_0)       \
    X(SWF_29) X(AIR_18_0) X(SWF_30) X(AIR_19_0) X(SWF_31) X(AIR_20_0) X(SWF_32) X(AIR_21_0) X(SWF_33)         \
    X(AIR_22_0) X(SWF_34) X(AIR_23_0) X(SWF_35) X(AIR_24_0) X(SWF_36) X(AIR_25_0) X(SWF_37) X(AIR_26_0)       \
    X(SWF_38) X(AIR_27_0) X(SWF_39) X(AIR_28_0) X(SWF_40) X(AIR_29_0) X(VM_INTERNAL)
// clang-format on

enum class ApiVersion : uint8_t {
#define X(name) name,
    PENNON_API_VERSIONS(X)
#undef X
};

inline constexpr int API_VERSION_COUNT = static_cast<int>(ApiVersion::VM_INTERNAL) + 1;
static_assert(API_VERSION_COUNT == 71);

// The enumerator's name.
constexpr std::string_view api_version_name(ApiVersion v) noexcept {
    constexpr std::string_view names[] = {
#define X(name) #name,
        PENNON_API_VERSIONS(X)
#undef X
    };
    return names[static_cast<int>(v)];
}

// The version a movie's own names are defined in: its SWF version's, in the
// Flash Player's or AIR's line of versions.
constexpr ApiVersion swf_api_version(std::uint8_t swf_version, bool air) noexcept {
    const int r = air ? 1 : 0;
    const int index = swf_version <= 9    ? 0
                      : swf_version == 10 ? 7 + r
                      : swf_version <= 39 ? 10 + 2 * (swf_version - 11) + r
                                          : 68 + r;
    return static_cast<ApiVersion>(index);
}

}  // namespace pennon_core::avm2
