#pragma once
// The debug window manager's state, one per player: the requests queued
// between frames, the files waiting for the host's save dialog, and the
// open windows keyed by the handles of what they show. It knows no GUI
// toolkit: the windows that draw it are given to the player through
// DebugWindows (debug_windows.hpp).
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/debug/avm1_object_window_state.hpp"
#include "core/debug/avm2_class_window_state.hpp"
#include "core/debug/avm2_object_window_state.hpp"
#include "core/debug/debug_message.hpp"
#include "core/debug/display_object_search_state.hpp"
#include "core/debug/display_object_window_state.hpp"
#include "core/debug/domain_list_window_state.hpp"
#include "core/debug/font_window_state.hpp"
#include "core/debug/movie_window_state.hpp"

namespace pennon_core {

class DebugUi {
public:
    // Applied at the end of the next frame's windows.
    void queue_message(Message message) { queued_messages.push_back(std::move(message)); }
    // Everything waiting, in the order it was asked for; the list is left empty.
    std::vector<ItemToSave> take_items_to_save();
    // The host keeps the movie suspended while this holds.
    bool picker_open() const noexcept { return display_object_search.has_value(); }

    std::vector<Message> queued_messages;
    std::vector<ItemToSave> items_to_save;
    std::optional<MovieListWindow> movie_list;
    std::optional<DomainListWindow> domain_list;
    std::optional<DisplayObjectSearchWindow> display_object_search;
    std::unordered_map<DisplayObjectHandle, DisplayObjectWindow, DisplayObjectHandle::Hash> display_objects;
    std::unordered_map<MovieHandle, MovieWindow, MovieHandle::Hash> movies;
    std::unordered_map<AVM1ObjectHandle, Avm1ObjectWindow, AVM1ObjectHandle::Hash> avm1_objects;
    std::unordered_map<AVM2ObjectHandle, Avm2ObjectWindow, AVM2ObjectHandle::Hash> avm2_objects;
    std::unordered_map<ClassHandle, Avm2ClassWindow, ClassHandle::Hash> classes;
    // Kept (with their domains alive) but drawn by no window yet.
    std::unordered_map<DomainHandle, DomainListWindow, DomainHandle::Hash> domains;
    std::unordered_map<FontHandle, FontWindow, FontHandle::Hash> fonts;
};

}  // namespace pennon_core
