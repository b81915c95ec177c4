#pragma once
// A settings file's editable document together with the values read from it;
// every change is made to both.
#include "frontend-utils/toml_edit.hpp"

#include <string>

namespace pennon_frontend {

template <typename T>
struct DocumentHolder {
    toml_edit::Document document;
    T values;
    const std::string& serialize() const { return document.text(); }
};

}  // namespace pennon_frontend
