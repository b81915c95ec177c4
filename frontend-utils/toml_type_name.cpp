/*
 * Maps a TOML node's type to a fixed word; the views point at string literals, so they outlive the
 * node.
 */
#include "frontend-utils/toml_type_name.hpp"

namespace pennon_frontend {

std::string_view toml_type_name(const toml::node& n) {
    switch (n.type()) {
        case toml::node_type::none: return "none";
        case toml::node_type::string: return "string";
        case toml::node_type::integer: return "integer";
        case toml::node_type::floating_point: return "float";
        case toml::node_type::boolean: return "boolean";
        case toml::node_type::date:
        case toml::node_type::time:
        case toml::node_type::date_time: return "datetime";
        // The contents decide: [{a = 1}] gives "array of tables", while [] and [1, {a = 1}] give
        // "array".
        case toml::node_type::array: return n.as_array()->is_array_of_tables() ? "array of tables" : "array";
        case toml::node_type::table: return n.as_table()->is_inline() ? "inline table" : "table";
    }
    return "none";
}

}  // namespace pennon_frontend
