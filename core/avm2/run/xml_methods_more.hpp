#pragma once
// More XML and XMLList methods: names and namespaces of nodes, inserting
// beside a child, replacing children, normalising, comments and processing
// instructions, `contains`, and the one-item forms of XMLList.
#include <span>

#include "core/avm2/native_tables.hpp"

namespace pennon_core::avm2 {

std::span<const HostMethod> xml_more_host_methods();

}  // namespace pennon_core::avm2
