/*
 * Declares the tag codes as an enum with the numbers found in SWF tag headers, plus the lookups
 * between raw code, enum value and name. A raw code goes through tag_code_from_u16 before it is
 * handled as a TagCode, while tag_name takes the raw code directly and also covers unknown ones.
 */
#pragma once
// The tag codes the player knows.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace swf {

// The values are file format numbers, so they must keep their gaps and cannot be renumbered. The
// name of each enumerator sits at the same index of the table in tag_code.cpp; a new code needs
// both entries.
enum class TagCode : std::uint8_t {
    End = 0,
    ShowFrame = 1,
    DefineShape = 2,
    FreeCharacter = 3,
    PlaceObject = 4,
    RemoveObject = 5,
    DefineBits = 6,
    DefineButton = 7,
    JpegTables = 8,
    SetBackgroundColor = 9,
    DefineFont = 10,
    DefineText = 11,
    DoAction = 12,
    DefineFontInfo = 13,
    DefineSound = 14,
    StartSound = 15,
    DefineButtonSound = 17,
    SoundStreamHead = 18,
    SoundStreamBlock = 19,
    DefineBitsLossless = 20,
    DefineBitsJpeg2 = 21,
    DefineShape2 = 22,
    DefineButtonCxform = 23,
    Protect = 24,
    PlaceObject2 = 26,
    RemoveObject2 = 28,
    DefineShape3 = 32,
    DefineText2 = 33,
    DefineButton2 = 34,
    DefineBitsJpeg3 = 35,
    DefineBitsLossless2 = 36,
    DefineEditText = 37,
    DefineSprite = 39,
    NameCharacter = 40,
    ProductInfo = 41,
    FrameLabel = 43,
    SoundStreamHead2 = 45,
    DefineMorphShape = 46,
    DefineFont2 = 48,
    ExportAssets = 56,
    ImportAssets = 57,
    EnableDebugger = 58,
    DoInitAction = 59,
    DefineVideoStream = 60,
    VideoFrame = 61,
    DefineFontInfo2 = 62,
    DebugId = 63,
    EnableDebugger2 = 64,
    ScriptLimits = 65,
    SetTabIndex = 66,
    FileAttributes = 69,
    PlaceObject3 = 70,
    ImportAssets2 = 71,
    DoAbc = 72,
    DefineFontAlignZones = 73,
    CsmTextSettings = 74,
    DefineFont3 = 75,
    SymbolClass = 76,
    Metadata = 77,
    DefineScalingGrid = 78,
    DoAbc2 = 82,
    DefineShape4 = 83,
    DefineMorphShape2 = 84,
    DefineSceneAndFrameLabelData = 86,
    DefineBinaryData = 87,
    DefineFontName = 88,
    StartSound2 = 89,
    DefineBitsJpeg4 = 90,
    DefineFont4 = 91,
    EnableTelemetry = 93,
    // The highest code, and so the last index of the 95-entry name table; a higher one needs a
    // longer table.
    PlaceObject4 = 94,
};

// The known code, or none for codes in the table's gaps and above 94.
std::optional<TagCode> tag_code_from_u16(std::uint16_t code);

// The enumerator's name ("DefineShape").
std::string_view tag_code_name(TagCode code);

// The name of a raw code: the TagCode name, or "Unknown(N)".
std::string tag_name(std::uint16_t code);

}  // namespace swf
