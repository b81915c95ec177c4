#pragma once
// The allocators of the runtime classes whose objects carry a payload the
// player's services fill in later (sound, networking, text engine, geometry,
// globalization, domains): each makes the empty payload of its kind, as the
// object is before its constructor runs. The refusing allocators of Class,
// Math, the generic Vector and the classes only the player makes are here too.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/avm2/allocators.hpp"
#include "core/avm2/domain.hpp"
#include "core/avm2/translation_unit.hpp"
#include "render/pixel_bender/shader.hpp"

namespace pennon_streams {
struct NetStreamData;
}

namespace pennon_core::avm2 {

// An object of one kind with its payload.
template <class P>
struct PayloadObjectData : ScriptObjectData {
    PayloadObjectData(BaseParts b, P p)
        : ScriptObjectData(std::move(b.slots), b.instance_class, b.proto, b.vtable), payload(std::move(p)) {}
    P payload;
    void trace(pennon_gc::Tracer& t) const {
        ScriptObjectData::trace(t);
        payload.trace(t);
    }
};
template <class P>
const P& payload_of(Object o) {
    return static_cast<const PayloadObjectData<P>&>(*o.ptr).payload;
}

struct NoRefs {
    void trace(pennon_gc::Tracer&) const {}
};

struct Matrix3DPayload : NoRefs {
    std::array<float, 16> raw{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
struct CollatorPayload : NoRefs {
    std::string requested_locale;
    // Bit 0 ignoreCase, 1 ignoreCharacterWidth, 2 ignoreDiacritics,
    // 3 ignoreKanaType, 4 ignoreSymbols, 5 numericComparison.
    uint8_t options = 0;
    // Set by any option setter: lastOperationStatus reads "unsupportedError".
    bool unsupported = false;
};
struct SoundTransformPayload : NoRefs {
    double left_to_left = 0, left_to_right = 0, right_to_left = 0, right_to_right = 0, volume = 0;
};
// A sound transform in whole per cents: volume, left-to-left, left-to-right,
// right-to-left, right-to-right.
using SoundPercents = std::array<std::int32_t, 5>;
inline constexpr SoundPercents kDefaultSoundPercents{100, 100, 0, 0, 100};

// A play asked of a Sound whose data has not arrived: started in request
// order when it does.
struct QueuedSoundPlay {
    std::optional<std::uint32_t> start_sample;  // at 44,100 a second
    std::uint16_t loops = 1;
    std::optional<SoundPercents> transform;
    double position_ms = 0;
    Object channel;
    void trace(pennon_gc::Tracer& t) const { t.visit(channel); }
};
// `movie`: the movie of the code that made the object, the unit of the
// innermost running method when one runs. The registered sound is kept as
// the audio backend's handle (index and version).
struct SoundPayload {
    enum class State : std::uint8_t { NotLoaded, Loading, Loaded };
    State state = State::NotLoaded;
    bool has_sound = false;
    std::uint32_t sound_index = 0, sound_version = 0;
    std::vector<QueuedSoundPlay> queue;
    std::optional<Object> id3;
    // The URL `load` fetched it from; empty for the movie's own sounds.
    std::string url;
    TranslationUnit movie;
    void trace(pennon_gc::Tracer& t) const {
        t.visit(movie);
        t.visit(id3);
        for (const auto& q : queue) q.trace(t);
    }
};
// Bound to a playing instance (its handle, and a copy of its transform), or
// waiting for its play to start with what the script asked meanwhile.
struct SoundChannelPayload {
    bool bound = false;
    std::uint32_t instance_index = 0, instance_version = 0;
    SoundPercents transform = kDefaultSoundPercents;
    std::optional<SoundPercents> pending_transform;
    bool pending_stop = false;
    double position_ms = 0;  // the last one read
    TranslationUnit movie;
    void trace(pennon_gc::Tracer& t) const { t.visit(movie); }
};
struct ResponderPayload {
    std::optional<Object> result, status;
    void trace(pennon_gc::Tracer& t) const {
        t.visit(result);
        t.visit(status);
    }
};
// The host's chosen file (a FileDialogSelection, kept opaque below the
// core), and whether load has completed once.
struct FileReferencePayload : NoRefs {
    std::shared_ptr<void> selection;
    bool loaded = false;
};
struct LocalConnectionPayload {
    bool connected = false;
    std::string name;              // the full name while connected
    std::optional<Object> client;  // the object itself at first
    void trace(pennon_gc::Tracer& t) const { t.visit(client); }
};
// The key of its entry in the player's NetConnections, when it has one.
struct NetConnectionPayload : NoRefs {
    bool has_connection = false;
    uint32_t index = 0, version = 0;
};
// `stream`: the player's NetStream (core/streams), made with the object.
struct NetStreamPayload {
    std::optional<Object> script_object, client;  // the object itself at first
    std::optional<pennon_gc::Gc<pennon_streams::NetStreamData>> stream;
    void trace(pennon_gc::Tracer& t) const {
        t.visit(script_object);
        t.visit(client);
        t.visit(stream);
    }
};
// A SharedObject's data object (made on first use) and its storage key.
struct SharedObjectPayload {
    std::optional<Object> data;
    std::string key;
    void trace(pennon_gc::Tracer& t) const { t.visit(data); }
};
// The key of its entry in the player's Sockets (which holds both buffers),
// when it has one; a stale key reads as unconnected.
struct SocketPayload : NoRefs {
    bool has_handle = false;
    uint32_t index = 0, version = 0;
    bool big_endian = true;
    uint8_t object_encoding = 3;
    uint32_t timeout = 0;
};
struct DomainPayload {
    Domain domain;
    void trace(pennon_gc::Tracer& t) const { t.visit(domain); }
};
// The kernel's handle, compiled by the renderer or merely parsed; none
// before the first _setByteCode.
struct ShaderDataPayload : NoRefs {
    pennon_pixel_bender::PixelBenderShaderHandle shader;
};
struct FontPayload : NoRefs {
    bool has_font = false;
};
// Every attribute unset (each reads as null).
struct TextFormatPayload : NoRefs {
    std::optional<std::string> align, font, target, url, display;
    std::optional<double> block_indent, indent, leading, left_margin, letter_spacing, right_margin, size;
    std::optional<uint32_t> color;
    std::optional<bool> bold, bullet, italic, kerning, underline;
    std::optional<std::vector<double>> tab_stops;
};
struct StyleSheetRecord : NoRefs {
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> styles;
};
struct StyleSheetPayload {
    pennon_gc::Gc<StyleSheetRecord> sheet;
    void trace(pennon_gc::Tracer& t) const { t.visit(sheet); }
};
struct ContentElementPayload {
    std::optional<Object> element_format, event_mirror;
    std::string text_rotation = "rotate0";
    bool has_content = false;
    void trace(pennon_gc::Tracer& t) const {
        t.visit(element_format);
        t.visit(event_mirror);
    }
};
struct ElementFormatPayload {
    std::string alignment_baseline = "useDominantBaseline";
    double alpha = 1.0, baseline_shift = 0;
    std::string break_opportunity = "auto";
    uint32_t color = 0xFF000000;  // black, alpha byte 255
    std::string digit_case = "default", digit_width = "default", dominant_baseline = "roman";
    std::optional<Object> font_description;
    double font_size = 12.0;
    std::string kerning = "on", ligature_level = "common", locale = "en", text_rotation = "auto";
    double tracking_left = 0, tracking_right = 0;
    std::string typographic_case = "default";
    bool locked = false;
    void trace(pennon_gc::Tracer& t) const { t.visit(font_description); }
};
struct FontDescriptionPayload : NoRefs {
    std::string font_name, font_weight = "normal", font_posture = "normal", font_lookup = "device",
                           rendering_mode = "cff", cff_hinting = "horizontalStem";
    bool locked = false;
};
struct TabStopPayload : NoRefs {
    std::string alignment = "start";
    double position = 0;
    std::string decimal_alignment_token;
};
struct TextBlockPayload {
    bool apply_non_linear_font_scaling = false;
    std::optional<Object> baseline_font_description, text_justifier, content, first_line;
    double baseline_font_size = 12.0;
    std::string baseline_zero = "roman";
    int32_t bidi_level = 0;
    std::string line_rotation = "rotate0";
    std::optional<std::vector<Object>> tab_stops;
    std::optional<std::string> text_line_creation_result;
    void trace(pennon_gc::Tracer& t) const {
        t.visit(baseline_font_description);
        t.visit(text_justifier);
        t.visit(content);
        t.visit(first_line);
        if (tab_stops) t.visit(*tab_stops);
    }
};

Result<Object> matrix_3d_allocator(Context& cx, ClassObject cls);
Result<Object> collator_allocator(Context& cx, ClassObject cls);
Result<Object> sound_transform_allocator(Context& cx, ClassObject cls);
Result<Object> sound_allocator(Context& cx, ClassObject cls);
Result<Object> sound_channel_allocator(Context& cx, ClassObject cls);
Result<Object> responder_allocator(Context& cx, ClassObject cls);
Result<Object> file_reference_allocator(Context& cx, ClassObject cls);
Result<Object> local_connection_allocator(Context& cx, ClassObject cls);
Result<Object> net_connection_allocator(Context& cx, ClassObject cls);
Result<Object> netstream_allocator(Context& cx, ClassObject cls);
Result<Object> socket_allocator(Context& cx, ClassObject cls);
Result<Object> application_domain_allocator(Context& cx, ClassObject cls);
Result<Object> shader_data_allocator(Context& cx, ClassObject cls);
Result<Object> font_allocator(Context& cx, ClassObject cls);
Result<Object> textformat_allocator(Context& cx, ClassObject cls);
Result<Object> style_sheet_allocator(Context& cx, ClassObject cls);
Result<Object> content_element_allocator(Context& cx, ClassObject cls);
Result<Object> element_format_allocator(Context& cx, ClassObject cls);
Result<Object> font_description_allocator(Context& cx, ClassObject cls);
Result<Object> tab_stop_allocator(Context& cx, ClassObject cls);
Result<Object> text_block_allocator(Context& cx, ClassObject cls);

// Refusals: #1115 "Class$", #1076, #1007, #2012 "SecurityDomain", and #2012
// naming the class for those the player alone makes.
Result<Object> class_allocator(Context& cx, ClassObject cls);
Result<Object> math_allocator(Context& cx, ClassObject cls);
Result<Object> generic_vector_allocator(Context& cx, ClassObject cls);
Result<Object> security_domain_allocator(Context& cx, ClassObject cls);
Result<Object> abstract_class_allocator(Context& cx, ClassObject cls);
// Filters are plain objects.
Result<Object> bitmap_filter_allocator(Context& cx, ClassObject cls);

}  // namespace pennon_core::avm2
