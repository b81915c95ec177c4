#pragma once
// What the host's debug menu and the windows' buttons ask of the debug
// window manager, carried out after the frame's windows are drawn; and the
// files the windows hand to the host for saving.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "core/debug/debug_handle.hpp"

namespace pennon_core {

struct ItemToSave {
    std::string suggested_name;
    std::vector<std::uint8_t> data;
};

namespace debug_message {
struct OpenDisplayObjectWindow {
    DisplayObjectHandle object;
};
struct OpenDomainWindow {
    DomainHandle domain;
};
struct OpenMovieWindow {
    MovieHandle movie;
};
struct OpenAvm1ObjectWindow {
    AVM1ObjectHandle object;
};
struct OpenAvm2ObjectWindow {
    AVM2ObjectHandle object;
};
struct OpenClassWindow {
    ClassHandle cls;
};
struct OpenFontWindow {
    FontHandle font;
};
struct OpenStageWindow {};
struct OpenRootMovieClipWindow {};
struct OpenRootMovieWindow {};
struct ShowMovieList {};
struct ShowDomainList {};
struct SearchDisplayObjects {};
struct SaveToFile {
    ItemToSave item;
};
}  // namespace debug_message

// In the order of the manager's table of requests.
using Message =
    std::variant<debug_message::OpenDisplayObjectWindow, debug_message::OpenDomainWindow,
                 debug_message::OpenMovieWindow, debug_message::OpenAvm1ObjectWindow,
                 debug_message::OpenAvm2ObjectWindow, debug_message::OpenClassWindow, debug_message::OpenFontWindow,
                 debug_message::OpenStageWindow, debug_message::OpenRootMovieWindow, debug_message::ShowMovieList,
                 debug_message::ShowDomainList, debug_message::SaveToFile, debug_message::SearchDisplayObjects,
                 debug_message::OpenRootMovieClipWindow>;

}  // namespace pennon_core
