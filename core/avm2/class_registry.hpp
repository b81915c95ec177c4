#pragma once
// The classes that native code reaches by entry rather than by name, in the
// order they are registered once the builtin library is loaded: the class
// objects (builtin ones, then the `Vector` entries, then the native ones) and
// the class definitions. The tables of entries are filled by the machine at
// set-up; these lists say which name fills which entry.
#include <cstdint>
#include <span>
#include <string_view>

namespace pennon_core::avm2 {

struct SystemClassName {
    std::string_view package;  // "" for the top level
    std::string_view name;
};

// The class-object entries.
enum class SystemClass : uint8_t {
    ArgumentError,
    Array,
    Boolean,
    DefinitionError,
    Error,
    EvalError,
    int_,
    Namespace,
    Number,
    QName,
    RangeError,
    ReferenceError,
    SecurityError,
    String,
    SyntaxError,
    TypeError,
    uint_,
    UninitializedError,
    URIError,
    VerifyError,
    XML,
    XMLList,
    Vector,
    VectorObject,
    Date,
    RegExp,
    flash_display_AVM1Movie,
    flash_display_Bitmap,
    flash_display_BitmapData,
    flash_display_DisplayObject,
    flash_display_Scene,
    flash_display_FrameLabel,
    flash_display_Graphics,
    flash_display_Loader,
    flash_display_LoaderInfo,
    flash_display_MorphShape,
    flash_display_MovieClip,
    flash_display_ShaderInput,
    flash_display_ShaderParameter,
    flash_display_Shape,
    flash_display_SimpleButton,
    flash_display_Sprite,
    flash_display_Stage,
    flash_display_Stage3D,
    flash_display3D_Context3D,
    flash_display3D_IndexBuffer3D,
    flash_display3D_Program3D,
    flash_display3D_textures_CubeTexture,
    flash_display3D_textures_Texture,
    flash_display3D_textures_RectangleTexture,
    flash_display3D_VertexBuffer3D,
    flash_errors_IllegalOperationError,
    flash_errors_IOError,
    flash_errors_EOFError,
    flash_errors_ScriptTimeoutError,
    flash_errors_StackOverflowError,
    flash_events_Event,
    flash_events_EventDispatcher,
    flash_events_TextEvent,
    flash_events_ErrorEvent,
    flash_events_KeyboardEvent,
    flash_events_ProgressEvent,
    flash_events_HTTPStatusEvent,
    flash_events_SecurityErrorEvent,
    flash_events_IOErrorEvent,
    flash_events_MouseEvent,
    flash_events_TouchEvent,
    flash_events_FullScreenEvent,
    flash_events_UncaughtErrorEvents,
    flash_events_UncaughtErrorEvent,
    flash_events_NetStatusEvent,
    flash_events_StatusEvent,
    flash_events_AsyncErrorEvent,
    flash_events_ContextMenuEvent,
    flash_events_FocusEvent,
    flash_events_GameInputEvent,
    flash_ui_GameInputDevice,
    flash_ui_GameInputControl,
    flash_geom_Matrix,
    flash_geom_Matrix3D,
    flash_geom_Vector3D,
    flash_geom_PerspectiveProjection,
    flash_geom_Point,
    flash_geom_Rectangle,
    flash_geom_Transform,
    flash_geom_ColorTransform,
    flash_media_ID3Info,
    flash_media_SoundChannel,
    flash_media_SoundTransform,
    flash_media_Video,
    flash_net_URLVariables,
    flash_net_FileReference,
    flash_net_FileFilter,
    flash_net_SharedObject,
    flash_utils_ByteArray,
    flash_utils_Dictionary,
    flash_system_ApplicationDomain,
    flash_system_MessageChannel,
    flash_system_SecurityDomain,
    flash_system_Worker,
    flash_system_WorkerDomain,
    flash_text_Font,
    flash_text_StaticText,
    flash_text_TextFormat,
    flash_text_TextField,
    flash_text_TextLineMetrics,
    flash_text_TextRun,
    flash_text_engine_TextLine,
    flash_filters_BevelFilter,
    flash_filters_BitmapFilter,
    flash_filters_BlurFilter,
    flash_filters_ColorMatrixFilter,
    flash_filters_ConvolutionFilter,
    flash_filters_DisplacementMapFilter,
    flash_filters_DropShadowFilter,
    flash_filters_GlowFilter,
    flash_filters_GradientBevelFilter,
    flash_filters_GradientGlowFilter,
    flash_filters_ShaderFilter,
    flash_events_SampleDataEvent,
};
inline constexpr uint32_t kSystemClassCount = 120;

// The class-definition entries that registration adds.
enum class SystemClassDef : uint8_t {
    flash_display_Bitmap,
    flash_display_BitmapData,
    flash_display_DisplayObject,
    flash_display_IGraphicsData,
    flash_display_GraphicsBitmapFill,
    flash_display_GraphicsEndFill,
    flash_display_GraphicsGradientFill,
    flash_display_GraphicsPath,
    flash_display_GraphicsTrianglePath,
    flash_display_GraphicsSolidFill,
    flash_display_GraphicsShaderFill,
    flash_display_GraphicsStroke,
    flash_display_JPEGEncoderOptions,
    flash_display_JPEGXREncoderOptions,
    flash_display_PNGEncoderOptions,
    flash_display_Sprite,
    flash_display3D_textures_CubeTexture,
    flash_display3D_textures_RectangleTexture,
    flash_net_URLRequestHeader,
    flash_text_engine_ContentElement,
    flash_ui_ContextMenuItem,
};
inline constexpr uint32_t kSystemClassDefCount = 21;

// The name of each entry, by entry. `VectorObject` is the class object of
// `Vector$object` (internal to "__AS3__.vec"), the `Vector.<*>` entry.
SystemClassName system_class_name(SystemClass entry) noexcept;
SystemClassName system_class_def_name(SystemClassDef entry) noexcept;

// The entries registered from the top-level script (the builtin classes and
// `Vector`), and those registered from the flash packages, each in order.
std::span<const SystemClass> builtin_system_classes() noexcept;
std::span<const SystemClass> native_system_classes() noexcept;

// The four builtin specialisations of `Vector`, in set-up order.
struct VectorSpecialisation {
    std::string_view library_name;  // "Vector$double", in the internal namespace of "__AS3__.vec"
    std::string_view display_name;  // "Vector.<Number>"
    std::string_view parameter;     // "Number"; "" for `*`
};
std::span<const VectorSpecialisation> vector_specialisations() noexcept;

}  // namespace pennon_core::avm2
