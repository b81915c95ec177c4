#pragma once
// The open dialog's drop-downs: each enumeration's entries in display order
// with the message id of each name.
#include "core/player/player_settings.hpp"
#include "core/stage/stage_settings.hpp"
#include "desktop/cli.hpp"
#include "desktop/gui/dialogs/field_kinds.hpp"

#include <string_view>

namespace pennon_gui::open_choices {

EnumDropdownField<pennon_desktop::SocketMode> socket_mode(pennon_desktop::SocketMode initial);
EnumDropdownField<pennon_core::LoadBehavior> load_behavior(pennon_core::LoadBehavior initial);
EnumDropdownField<pennon_core::StageQuality> quality(pennon_core::StageQuality initial);
EnumDropdownField<pennon_core::Letterbox> letterbox(pennon_core::Letterbox initial);
EnumDropdownField<pennon_core::StageAlign> align(pennon_core::StageAlign initial);
// With the entries' tooltips.
EnumDropdownField<pennon_core::StageScaleMode> scale_mode(pennon_core::StageScaleMode initial);
EnumDropdownField<pennon_core::PlayerRuntime> runtime(pennon_core::PlayerRuntime initial);
// "disable" and "enable".
BooleanDropdownField boolean(bool initial);

// The name id of an alignment: any combination of edges without an entry of its own is centred.
std::string_view align_name_id(pennon_core::StageAlign align);

}  // namespace pennon_gui::open_choices
