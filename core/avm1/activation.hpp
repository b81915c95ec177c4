#pragma once
// The part of the running activation the value and object layer uses: the
// SWF version whose rules apply and the update's shared context. The
// run-time grows this class into the full activation.
#include <cstdint>

#include "core/avm1/context.hpp"

namespace pennon_core::avm1 {

class Activation {
public:
    Activation(Context& context, uint8_t swf_version) noexcept : context_(&context), swf_version_(swf_version) {}

    uint8_t swf_version() const noexcept { return swf_version_; }
    bool is_case_sensitive() const noexcept { return swf_version_ >= 7; }
    Context& context() const noexcept { return *context_; }
    pennon_gc::Mutation& gc() const noexcept { return context_->gc(); }
    pennon_common::avm_string::StringContext& strings() const noexcept { return context_->strings(); }
    const pennon_common::avm_string::CommonStrings& common() const noexcept { return context_->strings().common(); }
    Host& host() const noexcept { return context_->host(); }

private:
    Context* context_;
    uint8_t swf_version_;
};

}  // namespace pennon_core::avm1
