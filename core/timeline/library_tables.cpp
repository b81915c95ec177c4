// The export names, imported names and JPEG tables of a movie's library.
#include <algorithm>

#include "base/log.hpp"
#include "core/timeline/stand_in_library.hpp"
#include "render/bitmap_decode.hpp"
#include "wstr/ops.hpp"
#include "wstr/utf8.hpp"

namespace pennon_timeline {
namespace {
constexpr const char* kTarget = "pennon_timeline::library";
}

void CharacterLibrary::register_export(std::uint16_t id, const WString& name) {
    // The character has to be defined before its export; otherwise the error is logged and the
    // table stays unchanged.
    if (!character_by_id(id)) {
        PENNON_ERROR(kTarget, "Tried to register export '{}' for a non-existent character {}",
                     pennon_wstr::WStrToUtf8(name.as_wstr()).to_utf8_lossy().into_string(), id);
        return;
    }
    // Names match without regard to case, so exporting "Ball" as 3 and then "ball" as 7 leaves one
    // entry, spelled "Ball", with id 7.
    auto it = std::find_if(exports_.begin(), exports_.end(), [&](const auto& e) {
        return pennon_wstr::ops::str_eq_ignore_case(e.first.as_wstr(), name.as_wstr());
    });
    if (it != exports_.end()) it->second = id;
    else exports_.emplace_back(name, id);
}

std::optional<std::pair<std::uint16_t, const CharacterLibrary::Character*>> CharacterLibrary::character_by_export_name(
    pennon_wstr::WStr name) const {
    for (const auto& [n, id] : exports_) {
        if (!pennon_wstr::ops::str_eq_ignore_case(n.as_wstr(), name)) continue;
        if (const auto* c = character_by_id(id)) return std::pair{id, c};
        // Registration keeps one entry per name, so no later entry could match and the search can
        // stop.
        return std::nullopt;
    }
    return std::nullopt;
}

void CharacterLibrary::set_jpeg_tables(std::span<const std::uint8_t> data) {
    // The first tables kept win. Empty data is not stored, so a later tag can still supply them.
    if (jpeg_tables_) {
        PENNON_WARN(kTarget, "SWF contains multiple JPEGTables tags");
        return;
    }
    if (data.empty()) return;
    auto cleaned = pennon_render::utils::remove_invalid_jpeg_data(data);
    auto bytes = cleaned.bytes();
    // Copied into the library's own storage, so neither the tag's data nor the cleaned buffer has
    // to outlive this call.
    jpeg_tables_.emplace(bytes.begin(), bytes.end());
}

}  // namespace pennon_timeline
