/*
 * Holds fixed tables of class names and answers lookups by enum value. An entry's numeric value is
 * its row, so the order of the rows has to follow the enums declared in the header. Two ranges
 * split the first table into builtin and native classes, and a small third table lists the Vector
 * specialisations. Everything is built at compile time, so the accessors just index an array or
 * hand out a view of one.
 */
#include "core/avm2/class_registry.hpp"

#include <array>

namespace pennon_core::avm2 {

namespace {

// Each row pairs a namespace with a local name, and its position is the SystemClass value:
// ArgumentError is 0, Vector$object is 23, Date is 24 and SampleDataEvent is 119. A row put in the
// middle shifts all the later ones, so the enum has to change at the same place. The first 24 rows
// must remain the builtin group, because kBuiltin and kNative split the table by position.
constexpr SystemClassName kClassNames[] = {
    {"", "ArgumentError"},
    {"", "Array"},
    {"", "Boolean"},
    {"", "DefinitionError"},
    {"", "Error"},
    {"", "EvalError"},
    {"", "int"},
    {"", "Namespace"},
    {"", "Number"},
    {"", "QName"},
    {"", "RangeError"},
    {"", "ReferenceError"},
    {"", "SecurityError"},
    {"", "String"},
    {"", "SyntaxError"},
    {"", "TypeError"},
    {"", "uint"},
    {"", "UninitializedError"},
    {"", "URIError"},
    {"", "VerifyError"},
    {"", "XML"},
    {"", "XMLList"},
    {"__AS3__.vec", "Vector"},
    {"__AS3__.vec", "Vector$object"},
    {"", "Date"},
    {"", "RegExp"},
    {"flash.display", "AVM1Movie"},
    {"flash.display", "Bitmap"},
    {"flash.display", "BitmapData"},
    {"flash.display", "DisplayObject"},
    {"flash.display", "Scene"},
    {"flash.display", "FrameLabel"},
    {"flash.display", "Graphics"},
    {"flash.display", "Loader"},
    {"flash.display", "LoaderInfo"},
    {"flash.display", "MorphShape"},
    {"flash.display", "MovieClip"},
    {"flash.display", "ShaderInput"},
    {"flash.display", "ShaderParameter"},
    {"flash.display", "Shape"},
    {"flash.display", "SimpleButton"},
    {"flash.display", "Sprite"},
    {"flash.display", "Stage"},
    {"flash.display", "Stage3D"},
    {"flash.display3D", "Context3D"},
    {"flash.display3D", "IndexBuffer3D"},
    {"flash.display3D", "Program3D"},
    {"flash.display3D.textures", "CubeTexture"},
    {"flash.display3D.textures", "Texture"},
    {"flash.display3D.textures", "RectangleTexture"},
    {"flash.display3D", "VertexBuffer3D"},
    {"flash.errors", "IllegalOperationError"},
    {"flash.errors", "IOError"},
    {"flash.errors", "EOFError"},
    {"flash.errors", "ScriptTimeoutError"},
    {"flash.errors", "StackOverflowError"},
    {"flash.events", "Event"},
    {"flash.events", "EventDispatcher"},
    {"flash.events", "TextEvent"},
    {"flash.events", "ErrorEvent"},
    {"flash.events", "KeyboardEvent"},
    {"flash.events", "ProgressEvent"},
    {"flash.events", "HTTPStatusEvent"},
    {"flash.events", "SecurityErrorEvent"},
    {"flash.events", "IOErrorEvent"},
    {"flash.events", "MouseEvent"},
    {"flash.events", "TouchEvent"},
    {"flash.events", "FullScreenEvent"},
    {"flash.events", "UncaughtErrorEvents"},
    {"flash.events", "UncaughtErrorEvent"},
    {"flash.events", "NetStatusEvent"},
    {"flash.events", "StatusEvent"},
    {"flash.events", "AsyncErrorEvent"},
    {"flash.events", "ContextMenuEvent"},
    {"flash.events", "FocusEvent"},
    {"flash.events", "GameInputEvent"},
    {"flash.ui", "GameInputDevice"},
    {"flash.ui", "GameInputControl"},
    {"flash.geom", "Matrix"},
    {"flash.geom", "Matrix3D"},
    {"flash.geom", "Vector3D"},
    {"flash.geom", "PerspectiveProjection"},
    {"flash.geom", "Point"},
    {"flash.geom", "Rectangle"},
    {"flash.geom", "Transform"},
    {"flash.geom", "ColorTransform"},
    {"flash.media", "ID3Info"},
    {"flash.media", "SoundChannel"},
    {"flash.media", "SoundTransform"},
    {"flash.media", "Video"},
    {"flash.net", "URLVariables"},
    {"flash.net", "FileReference"},
    {"flash.net", "FileFilter"},
    {"flash.net", "SharedObject"},
    {"flash.utils", "ByteArray"},
    {"flash.utils", "Dictionary"},
    {"flash.system", "ApplicationDomain"},
    {"flash.system", "MessageChannel"},
    {"flash.system", "SecurityDomain"},
    {"flash.system", "Worker"},
    {"flash.system", "WorkerDomain"},
    {"flash.text", "Font"},
    {"flash.text", "StaticText"},
    {"flash.text", "TextFormat"},
    {"flash.text", "TextField"},
    {"flash.text", "TextLineMetrics"},
    {"flash.text", "TextRun"},
    {"flash.text.engine", "TextLine"},
    {"flash.filters", "BevelFilter"},
    {"flash.filters", "BitmapFilter"},
    {"flash.filters", "BlurFilter"},
    {"flash.filters", "ColorMatrixFilter"},
    {"flash.filters", "ConvolutionFilter"},
    {"flash.filters", "DisplacementMapFilter"},
    {"flash.filters", "DropShadowFilter"},
    {"flash.filters", "GlowFilter"},
    {"flash.filters", "GradientBevelFilter"},
    {"flash.filters", "GradientGlowFilter"},
    {"flash.filters", "ShaderFilter"},
    {"flash.events", "SampleDataEvent"},
};
// Checks the number of rows and not their order: two swapped rows still compile, but each entry
// then gets the other's name.
static_assert(std::size(kClassNames) == kSystemClassCount);

// Indexed by SystemClassDef, whose numbering is separate from SystemClass. Some classes are in
// both tables at different rows: Bitmap is 0 here and 27 above, Sprite is 15 here and 41 above. An
// entry of one enum must therefore not be cast to the other.
constexpr SystemClassName kDefNames[] = {
    {"flash.display", "Bitmap"},
    {"flash.display", "BitmapData"},
    {"flash.display", "DisplayObject"},
    {"flash.display", "IGraphicsData"},
    {"flash.display", "GraphicsBitmapFill"},
    {"flash.display", "GraphicsEndFill"},
    {"flash.display", "GraphicsGradientFill"},
    {"flash.display", "GraphicsPath"},
    {"flash.display", "GraphicsTrianglePath"},
    {"flash.display", "GraphicsSolidFill"},
    {"flash.display", "GraphicsShaderFill"},
    {"flash.display", "GraphicsStroke"},
    {"flash.display", "JPEGEncoderOptions"},
    {"flash.display", "JPEGXREncoderOptions"},
    {"flash.display", "PNGEncoderOptions"},
    {"flash.display", "Sprite"},
    {"flash.display3D.textures", "CubeTexture"},
    {"flash.display3D.textures", "RectangleTexture"},
    {"flash.net", "URLRequestHeader"},
    {"flash.text.engine", "ContentElement"},
    {"flash.ui", "ContextMenuItem"},
};
// Catches a row added here without its enum entry, or the reverse; as above, the order is left to
// the maintainer.
static_assert(std::size(kDefNames) == kSystemClassDefCount);

// Makes a run of consecutive enum values starting at First. With First 24 and Count 96, out[0] is
// 24 and out[95] is 119. Both are template arguments because Count sets the array's size, which
// must be known at compile time.
template <size_t First, size_t Count>
constexpr std::array<SystemClass, Count> entries() {
    std::array<SystemClass, Count> out{};
    for (size_t i = 0; i < Count; ++i) out[i] = static_cast<SystemClass>(First + i);
    return out;
}

// Covers rows 0 to 23, from ArgumentError to Vector$object.
constexpr auto kBuiltin = entries<0, 24>();
// Covers rows 24 to 119, so the two ranges meet without a gap or an overlap and take in all 120
// rows. A row added at the end needs a larger Count here, or it would be in neither list; a new
// builtin row changes the Count above and the First here.
constexpr auto kNative = entries<24, 96>();

// Each row ties a class name with a dollar sign to the Vector.<...> name of the same
// specialisation, the form with_type_param also builds. The parameter has a column of its own
// because it can't be cut out of the first name: Vector$double goes with Number.
constexpr VectorSpecialisation kVectors[] = {
    {"Vector$double", "Vector.<Number>", "Number"},
    {"Vector$int", "Vector.<int>", "int"},
    {"Vector$uint", "Vector.<uint>", "uint"},
    {"Vector$object", "Vector.<*>", ""},
};

}  // namespace

// The value is used as the index with no range check, so the argument must be a real entry and not
// a count or a cast from an outside number.
SystemClassName system_class_name(SystemClass entry) noexcept { return kClassNames[static_cast<size_t>(entry)]; }
SystemClassName system_class_def_name(SystemClassDef entry) noexcept { return kDefNames[static_cast<size_t>(entry)]; }
// This and the next two return views of constants that last for the whole run, so callers may keep
// them and have nothing to free.
std::span<const SystemClass> builtin_system_classes() noexcept { return kBuiltin; }
std::span<const SystemClass> native_system_classes() noexcept { return kNative; }
std::span<const VectorSpecialisation> vector_specialisations() noexcept { return kVectors; }

}  // namespace pennon_core::avm2
