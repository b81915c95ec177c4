#pragma once
// The display list the headless harness stands in with: display objects are
// StageObjects without a display side, addChild records a parent, and the
// event seam answers ancestors from those records. Listener errors and other
// reports are collected as log lines.
#include <string>
#include <utility>
#include <vector>

#include "core/avm2/run/event_state.hpp"
#include "core/avm2/run/machine.hpp"

namespace avm2_run {

class FakeDisplay : public pennon_core::avm2::EventHost {
public:
    // Points the machine's DisplayObject allocator and addChild at this list.
    void install(pennon_core::avm2::Avm2& m);

    void add_child(pennon_core::avm2::Object parent, pennon_core::avm2::Object child);
    std::vector<pennon_core::avm2::Object> display_ancestors(pennon_core::avm2::Object o) override;
    void log(pennon::log::Level level, std::string_view text) override;

    std::vector<std::string> log_lines;

private:
    std::vector<std::pair<pennon_core::avm2::Object, pennon_core::avm2::Object>> parents_;  // child, parent
};

}  // namespace avm2_run
