/*
 * Declares the single entry point for this class's natives, which takes the class tables by const
 * reference.
 */
#pragma once
// flash.external.ExternalInterface's natives.
#include "core/avm1/globals/classes.hpp"

namespace pennon_core::avm1::globals::external_interface {
void fill(const ClassTables& tables);
}
