#pragma once
// Declarations of the record types that the reader produces; each is defined
// in the header of its own kind of record.
namespace swf::types {

// Shapes and styles (swf/types/shape.hpp).
struct Shape;
struct ShapeStyles;
struct ShapeStylesRead;
struct FillStyle;
struct Gradient;
struct ShapeRecord;
struct ShapeContext;
struct LineStyle;
// Fonts (swf/types/font.hpp).
struct SwfFont;
struct KerningPair;
struct Glyph;
// Morph shapes (swf/types/morph_shape.hpp).
struct DefineMorphShape;
struct MorphShape;
struct MorphFillStylePair;
struct MorphGradientPair;
// Filters (swf/types/filter.hpp).
struct Filter;
struct GradientFilter;
// Placements (swf/types/place_object.hpp).
struct PlaceObject;
struct ClipActions;
struct RemoveObject;
// Buttons and sounds (swf/types/button_sound.hpp).
struct ButtonRecord;
struct Button;
struct ButtonColorTransform;
struct ButtonSounds;
struct SoundFormat;
struct SoundInfo;
struct SoundStreamHead;
struct Sound;
struct StartSound;
// Bitmaps, video and data (swf/types/bitmap.hpp).
struct DefineBits;
struct DefineBitsJpeg3;
struct DefineBitsLossless;
struct DefineVideoStream;
struct VideoFrame;
struct DefineBinaryData;
// Texts, labels, assets and scripts (swf/types/text.hpp).
struct Text;
struct EditText;
struct CsmTextSettings;
struct FontInfo;
struct Font;
struct Font4;
struct FrameLabel;
struct DefineSceneAndFrameLabelData;
struct DefineSprite;
struct DoInitAction;
struct DoAbc2;
struct SymbolClassLink;
struct ExportedAsset;
struct ImportAssets;
struct ScriptLimits;
struct DefineScalingGrid;

}  // namespace swf::types
