#pragma once
// What the hybrid renderer last did that the GUI shows: frames moved to a
// side, a new draw scale or a step of the blank-frame self-check, with a
// counter that grows at every publication.
#include <cstdint>
#include <string>
#include <variant>

#include "render/software/hybrid/hybrid_switches.hpp"

namespace pennon_render_software::hybrid {

struct RendererChange {
    struct None {
        friend bool operator==(None, None) = default;
    };
    struct Moved {
        Side side;
        friend bool operator==(Moved, Moved) = default;
    };
    struct Scale {
        std::uint16_t percent;
        friend bool operator==(Scale, Scale) = default;
    };
    struct SelfCheck {
        std::uint8_t step;  // 0..3
        friend bool operator==(SelfCheck, SelfCheck) = default;
    };
    std::variant<None, Moved, Scale, SelfCheck> what = None{};

    // "", "frames moved to the CPU", "drawing at 75%", "self-check, step 1 of 3: ...".
    std::string describe() const;
    friend bool operator==(const RendererChange&, const RendererChange&) = default;
};

// The last change published and how many were.
struct ChangeBoard {
    RendererChange last;
    std::uint64_t counter = 0;
    void publish(RendererChange change) {
        last = change;
        ++counter;
    }
};

}  // namespace pennon_render_software::hybrid
