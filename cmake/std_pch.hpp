// The standard headers most translation units include, precompiled once per
// build (see PENNON_PCH in Pennon.cmake). Parsing them took a large share of
// every unit's compile time. Only the standard library: project headers change
// too often, and a header here must not depend on a target's own definitions.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>
