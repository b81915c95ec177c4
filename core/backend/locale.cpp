#include "core/backend/locale.hpp"

#include <ctime>

namespace pennon_core {

std::chrono::system_clock::time_point DefaultLocaleBackend::get_current_date_time() {
    return std::chrono::system_clock::now();
}

std::int32_t DefaultLocaleBackend::get_timezone() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return 0;
    return static_cast<std::int32_t>(local.tm_gmtoff);
}

}  // namespace pennon_core
