#pragma once
// What an AS3 class's debug window keeps between frames: the panel shown.
namespace pennon_core {

struct Avm2ClassWindow {
    enum class Panel { ClassInfo, Superclasses };
    Panel open_panel = Panel::ClassInfo;
};

}  // namespace pennon_core
