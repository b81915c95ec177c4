#pragma once
// The router's figures of a frame's work and the statistics it weighs frame
// times by: the work figure of an estimate, when two figures are alike, and
// medians and means of short lists.
#include <optional>
#include <span>
#include <vector>

#include "render/software/backend/software_backend.hpp"

namespace pennon_render_software::hybrid {

// damage + max(boxes - bitmaps, 0) + bitmaps + caches + 2 * filters.
double work(const Estimate& e);
// boxes / damage; none without damage.
std::optional<double> overdraw(const Estimate& e);
// a <= 2 max(b, 1) and b <= 2 max(a, 1).
bool alike(double a, double b);

// The upper middle element of a sorted copy; none when empty.
std::optional<float> median(std::span<const float> values);
// The mean without the smallest and largest (3 or more), else the plain mean.
std::optional<float> middle_mean(std::span<const float> values);
// The mean with a quarter trimmed at each end (at least one past two values).
std::optional<float> trimmed_mean(std::span<const float> values);
std::optional<double> mean(std::span<const double> values);

// Sorts floats by IEEE totalOrder (negative zero before zero, NaN last).
void sort_total(std::vector<float>& values);

template <class List>
std::vector<float> floats_of(const List& list) {
    return std::vector<float>(list.begin(), list.end());
}
template <class List>
std::vector<double> doubles_of(const List& list) {
    return std::vector<double>(list.begin(), list.end());
}

}  // namespace pennon_render_software::hybrid
