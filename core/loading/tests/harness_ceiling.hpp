#pragma once
// The harness's memory ceiling, published before each frame as the desktop's
// tick publishes it: the process's footprint against the fixed ceiling of the
// device's RAM (the "PENNON_TEST_RAM_MB" figure applied). The fixed one, not
// what the system can still give, so that a run is refused at the same point on
// any machine.
#include "frontend-utils/ceiling_guard.hpp"
#include "frontend-utils/ceiling_room.hpp"

namespace pennon_loading::testing {

class HarnessCeiling {
public:
    HarnessCeiling();
    void publish();

private:
    pennon_frontend::CeilingRoom room_;
    pennon_frontend::CeilingGuard guard_;
};

}  // namespace pennon_loading::testing
