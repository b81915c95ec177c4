#pragma once
// A Number as the AVM2 windows show it: whole values without a fraction or
// exponent, others in the shortest digits that read back, always in
// positional form; "NaN", "inf", "-inf" and "-0".
#include <string>

namespace pennon_debug_ui {

std::string avm2_number_text(double v);

}  // namespace pennon_debug_ui
