/*
 * Turns raw SWF tag codes into TagCode values and printable names through one table whose index is
 * the code. An empty slot marks a code the player does not know, so the table decides both whether
 * a code is accepted and what it is called. tag_name builds on the other two functions: it
 * validates first, then copies the name or formats the number. The table is constant, so the calls
 * share no changing state and can come in any order.
 */
#include "swf/tag_code.hpp"

#include <fmt/core.h>

#include <array>

namespace swf {
namespace {

// Indexed by code; empty names are gaps.
constexpr std::array<std::string_view, 95> kNames = {
    "End",                           // 0
    "ShowFrame",                     // 1
    "DefineShape",                   // 2
    "FreeCharacter",                 // 3
    "PlaceObject",                   // 4
    "RemoveObject",                  // 5
    "DefineBits",                    // 6
    "DefineButton",                  // 7
    "JpegTables",                    // 8
    "SetBackgroundColor",            // 9
    "DefineFont",                    // 10
    "DefineText",                    // 11
    "DoAction",                      // 12
    "DefineFontInfo",                // 13
    "DefineSound",                   // 14
    "StartSound",                    // 15
    "",                              // 16
    "DefineButtonSound",             // 17
    "SoundStreamHead",               // 18
    "SoundStreamBlock",              // 19
    "DefineBitsLossless",            // 20
    "DefineBitsJpeg2",               // 21
    "DefineShape2",                  // 22
    "DefineButtonCxform",            // 23
    "Protect",                       // 24
    "",                              // 25
    "PlaceObject2",                  // 26
    "",                              // 27
    "RemoveObject2",                 // 28
    "",                              // 29
    "",                              // 30
    "",                              // 31
    "DefineShape3",                  // 32
    "DefineText2",                   // 33
    "DefineButton2",                 // 34
    "DefineBitsJpeg3",               // 35
    "DefineBitsLossless2",           // 36
    "DefineEditText",                // 37
    "",                              // 38
    "DefineSprite",                  // 39
    "NameCharacter",                 // 40
    "ProductInfo",                   // 41
    "",                              // 42
    "FrameLabel",                    // 43
    "",                              // 44
    "SoundStreamHead2",              // 45
    "DefineMorphShape",              // 46
    "",                              // 47
    "DefineFont2",                   // 48
    "",                              // 49
    "",                              // 50
    "",                              // 51
    "",                              // 52
    "",                              // 53
    "",                              // 54
    "",                              // 55
    "ExportAssets",                  // 56
    "ImportAssets",                  // 57
    "EnableDebugger",                // 58
    "DoInitAction",                  // 59
    "DefineVideoStream",             // 60
    "VideoFrame",                    // 61
    "DefineFontInfo2",               // 62
    "DebugId",                       // 63
    "EnableDebugger2",               // 64
    "ScriptLimits",                  // 65
    "SetTabIndex",                   // 66
    "",                              // 67
    "",                              // 68
    "FileAttributes",                // 69
    "PlaceObject3",                  // 70
    "ImportAssets2",                 // 71
    "DoAbc",                         // 72
    "DefineFontAlignZones",          // 73
    "CsmTextSettings",               // 74
    "DefineFont3",                   // 75
    "SymbolClass",                   // 76
    "Metadata",                      // 77
    "DefineScalingGrid",             // 78
    "",                              // 79
    "",                              // 80
    "",                              // 81
    "DoAbc2",                        // 82
    "DefineShape4",                  // 83
    "DefineMorphShape2",             // 84
    "",                              // 85
    "DefineSceneAndFrameLabelData",  // 86
    "DefineBinaryData",              // 87
    "DefineFontName",                // 88
    "StartSound2",                   // 89
    "DefineBitsJpeg4",               // 90
    "DefineFont4",                   // 91
    "",                              // 92
    "EnableTelemetry",               // 93
    "PlaceObject4",                  // 94
};

}  // namespace

// The answer comes from the table alone, not from the enum: an enumerator whose slot were left
// empty would be reported as unknown. The parameter is 16 bits wide because the upper ten bits of
// a tag header can carry codes up to 1023.
std::optional<TagCode> tag_code_from_u16(std::uint16_t code) {
    // The bound is tested first, so a code such as 300 ends the condition before kNames is
    // indexed. Code 16 passes the bound but has an empty name, and gives nullopt as well.
    if (code >= kNames.size() || kNames[code].empty()) return std::nullopt;
    // The enum is 8 bits wide, so this cast relies on the bound above; without it 258 would wrap
    // to 2 and pass for DefineShape.
    return static_cast<TagCode>(code);
}

// The view points at a string literal, so it stays valid for the whole run.
std::string_view tag_code_name(TagCode code) {
    auto i = static_cast<std::size_t>(code);
    // A cast can put any byte value into a TagCode, so the index is checked here too; 200 gives an
    // empty view, as a gap like 16 does.
    return i < kNames.size() ? kNames[i] : std::string_view{};
}

// Returns an owned string because the fallback text is built on each call: 2 gives "DefineShape",
// 16 gives "Unknown(16)".
std::string tag_name(std::uint16_t code) {
    if (auto known = tag_code_from_u16(code)) return std::string(tag_code_name(*known));
    return fmt::format("Unknown({})", code);
}

}  // namespace swf
