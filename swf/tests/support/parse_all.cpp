/*
 * Runs the record readers over the tags of a SWF and gathers the outcome in one ParseReport.
 * parse_file decompresses the file and hands the tag data to parse_all_tags, which counts each
 * decoded tag and passes its body to read_record. read_record picks the reader by tag code and
 * gives back an error text or nothing. A sprite leads back into parse_all_tags with the same
 * report and a depth one higher, so nested tags add to the same counts and failures.
 */
#include "swf/tests/support/parse_all.hpp"

#include <fmt/core.h>

#include "swf/container.hpp"
#include "swf/read.hpp"
#include "swf/tag_utils.hpp"
#include "swf/types/bitmap.hpp"
#include "swf/types/button_sound.hpp"
#include "swf/types/font.hpp"
#include "swf/types/morph_shape.hpp"
#include "swf/types/place_object.hpp"
#include "swf/types/text.hpp"

namespace swf_test {
namespace {

using swf::TagCode;
using swf::read::Reader;

// Reduces a read result of whatever value type to its error text; empty means success, and the
// parsed value is dropped.
template <class R>
std::optional<std::string> fail(const R& r) {
    if (r) return std::nullopt;
    return r.error().to_string();
}

std::optional<std::string> read_record(Reader& r, TagCode code, ParseReport& report, int depth) {
    switch (code) {
        // The argument is the version of the record layout, which follows from the tag; the SWF
        // version is already held by the reader.
        case TagCode::DefineShape: return fail(r.read_define_shape(1));
        case TagCode::DefineShape2: return fail(r.read_define_shape(2));
        case TagCode::DefineShape3: return fail(r.read_define_shape(3));
        case TagCode::DefineShape4: return fail(r.read_define_shape(4));
        case TagCode::DefineFont2: return fail(r.read_define_font_2_inner(2, true));
        case TagCode::DefineFont3: return fail(r.read_define_font_2_inner(3, true));
        case TagCode::DefineMorphShape: return fail(r.read_define_morph_shape(1));
        case TagCode::DefineMorphShape2: return fail(r.read_define_morph_shape(2));
        case TagCode::PlaceObject: return fail(r.read_place_object());
        case TagCode::PlaceObject2: return fail(r.read_place_object_2_or_3(2));
        case TagCode::PlaceObject3: return fail(r.read_place_object_2_or_3(3));
        case TagCode::PlaceObject4: return fail(r.read_place_object_2_or_3(4));
        case TagCode::RemoveObject: return fail(r.read_remove_object(1));
        case TagCode::RemoveObject2: return fail(r.read_remove_object(2));
        case TagCode::DefineButton: return fail(r.read_define_button_1());
        case TagCode::DefineButton2: return fail(r.read_define_button_2());
        case TagCode::DefineButtonCxform: return fail(r.read_define_button_cxform());
        case TagCode::DefineButtonSound: return fail(r.read_define_button_sound());
        case TagCode::DefineSound: return fail(r.read_define_sound());
        case TagCode::StartSound: return fail(r.read_start_sound());
        case TagCode::SoundStreamHead:
        case TagCode::SoundStreamHead2: return fail(r.read_sound_stream_head());
        case TagCode::DefineBits: return fail(r.read_define_bits());
        case TagCode::DefineBitsJpeg2: return fail(r.read_define_bits_jpeg_2());
        case TagCode::DefineBitsJpeg3: return fail(r.read_define_bits_jpeg_3(3));
        case TagCode::DefineBitsJpeg4: return fail(r.read_define_bits_jpeg_3(4));
        case TagCode::DefineBitsLossless: return fail(r.read_define_bits_lossless(1));
        case TagCode::DefineBitsLossless2: return fail(r.read_define_bits_lossless(2));
        case TagCode::DefineVideoStream: return fail(r.read_define_video_stream());
        case TagCode::VideoFrame: return fail(r.read_video_frame());
        case TagCode::DefineBinaryData: return fail(r.read_define_binary_data());
        case TagCode::DefineText: return fail(r.read_define_text(1));
        case TagCode::DefineText2: return fail(r.read_define_text(2));
        case TagCode::DefineEditText: return fail(r.read_define_edit_text());
        case TagCode::CsmTextSettings: return fail(r.read_csm_text_settings());
        case TagCode::DefineFontInfo: return fail(r.read_define_font_info(1));
        case TagCode::DefineFontInfo2: return fail(r.read_define_font_info(2));
        case TagCode::DefineFont: return fail(r.read_define_font_1());
        case TagCode::DefineFont4: return fail(r.read_define_font_4());
        case TagCode::FrameLabel: return fail(r.read_frame_label());
        case TagCode::DefineSceneAndFrameLabelData: return fail(r.read_define_scene_and_frame_label_data());
        case TagCode::DoInitAction: return fail(r.read_do_init_action());
        case TagCode::DoAbc2: return fail(r.read_do_abc_2());
        case TagCode::SymbolClass: return fail(r.read_symbol_class());
        case TagCode::ExportAssets: return fail(r.read_export_assets());
        case TagCode::ImportAssets: return fail(r.read_import_assets(1));
        case TagCode::ImportAssets2: return fail(r.read_import_assets(2));
        case TagCode::ScriptLimits: return fail(r.read_script_limits());
        case TagCode::DefineScalingGrid: return fail(r.read_define_scaling_grid());
        case TagCode::SetBackgroundColor: return fail(r.read_rgb());
        case TagCode::DefineSprite: {
            auto sprite = r.read_define_sprite();
            if (!sprite) return sprite.error().to_string();
            // The outermost stream has depth 0, so depths 0 to 15 are walked: a sprite found at 14
            // is entered, one found at 15 gives 16 and is reported instead. This bounds the
            // recursion on nested input.
            if (depth + 1 >= kMaxSpriteDepth) return std::string("sprites nested too deeply");
            // Failures inside the sprite go straight into the shared report, so the sprite tag
            // itself counts as read.
            parse_all_tags(sprite->tags, r.version(), report, depth + 1);
            return std::nullopt;
        }
        default: return std::nullopt;  // bodies that are not records of this package
    }
}

}  // namespace

void parse_all_tags(std::span<const std::uint8_t> tags, std::uint8_t version, ParseReport& report, int depth) {
    report.max_depth = std::max(report.max_depth, depth);
    Reader reader(tags, version);
    auto walk = swf::tag_utils::decode_tags(
        reader, [&](Reader& body, TagCode code, std::uint32_t) -> swf::tag_utils::HandlerResult {
            // Counted ahead of everything else, so End, failing tags and tags without a reader
            // above are included.
            ++report.tags[static_cast<std::uint16_t>(code)];
            // Exit makes the walk return true, the sign of a proper end; bytes after End are not
            // looked at.
            if (code == TagCode::End) return swf::tag_utils::ControlFlow::Exit;
            // Continue is returned even after a failure, so one bad record hides none of the later
            // ones.
            if (auto err = read_record(body, code, report, depth))
                report.failures.push_back(fmt::format("{}: {}", swf::tag_code_name(code), *err));
            return swf::tag_utils::ControlFlow::Continue;
        });
    // Three endings are kept apart: an error when the next tag header cannot be read, which
    // includes a stream without an End tag; false when a tag is longer than the data; and true
    // after End, which needs no entry.
    if (!walk) report.walk_errors.push_back(walk.error().to_string());
    else if (!*walk) ++report.truncated;
}

bool parse_file(std::span<const std::uint8_t> file, ParseReport& report, std::string* error) {
    // The predicate accepts sizes up to and including 256 MiB, 268435456 bytes.
    auto buf = swf::read::decompress_swf_admitted(file, [](std::uint64_t n) { return n <= 256ull * 1024 * 1024; });
    if (!buf) {
        if (error) *error = buf.error().to_string();
        return false;
    }
    parse_all_tags(buf->data, buf->header.header.version, report);
    // True says just that the container was opened; failed records and walk errors have to be
    // looked up in the report, which is added to and not cleared.
    return true;
}

}  // namespace swf_test
