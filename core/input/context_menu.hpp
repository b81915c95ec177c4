#pragma once
// The player's context menu: the items shown, index for index with what each
// does. The built-in items come from the movie's flags and the player's state.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/backend/ui.hpp"
#include "core/input/player_event.hpp"
#include "render/view_types.hpp"

namespace pennon_core {

struct ContextMenuItem {
    std::string caption;
    bool enabled = true;
    bool separator_before = false;
    bool checked = false;
    bool operator==(const ContextMenuItem&) const = default;
};

// The kinds keep their numbers; 0, 5 and 9 do nothing, 10 and 11 are the
// movie's own items.
enum class ContextMenuAction : std::uint8_t {
    None = 0,
    QualityLow = 1,
    QualityMedium = 2,
    QualityHigh = 3,
    Play = 4,
    Rewind = 6,
    Forward = 7,
    Back = 8,
    Avm1Custom = 10,
    Avm2Custom = 11,
    TextControl = 12,
};

// Editing commands of a text field's menu.
enum class TextMenuCommand : std::uint8_t { Cut, Copy, Paste, Delete, SelectAll };

struct ContextMenuCallback {
    ContextMenuAction action = ContextMenuAction::None;
    TextMenuCommand command = TextMenuCommand::Cut;  // TextControl only
    // The movie's own item (its script object), kept by the input service.
    std::uint64_t custom_item = 0;
    bool operator==(const ContextMenuCallback&) const = default;
};

// The movie's choice of built-in items.
struct BuiltinItemFlags {
    bool forward_and_back = true, loop = true, play = true, print = true, quality = true, rewind = true, save = true,
         zoom = true;
};

// What the built-in items read of the player when the menu opens.
struct ContextMenuFacts {
    LanguageId language{"en", std::nullopt, "US", {}};
    // The focused text field, when it is the object under the mouse.
    struct TextField {
        bool selected = false;   // has a selection (a caret counts)
        bool non_empty = false;  // the selection spans a character
        bool editable = false;
        bool password = false;
        bool selectable = true;
    };
    std::optional<TextField> text_field;
    bool clipboard_available = false;
    // The level-0 clip, when it is a movie clip.
    struct RootClip {
        bool playing = false;
        std::uint32_t total_frames = 1;
    };
    std::optional<RootClip> root_clip;
    pennon_render::StageQuality quality = pennon_render::StageQuality::High;
};

// What the movie makes of its menu: no items at all, the built-in switches
// its menu object allows (none: the host's), and its own items with callbacks.
struct MovieMenu {
    bool no_items = false;
    std::optional<BuiltinItemFlags> switches;
    // An item whose caption is already in the menu is left out.
    bool unique_captions = false;
    std::vector<ContextMenuItem> items;
    std::vector<ContextMenuCallback> callbacks;
};

struct ContextMenuState {
    std::vector<ContextMenuItem> items;
    std::vector<ContextMenuCallback> callbacks;

    void push(ContextMenuItem item, ContextMenuCallback callback);
    void build_builtin_items(const BuiltinItemFlags& flags, const ContextMenuFacts& facts);
};

}  // namespace pennon_core
