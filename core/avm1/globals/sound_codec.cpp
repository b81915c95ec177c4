// SoundCodec: the names of the microphone codecs, on a singleton.
#include "core/avm1/globals/class_bindings.hpp"

namespace pennon_core::avm1::globals::sound_codec {

namespace {

constexpr Member kMembers[] = {
    constant_text("SPEEX", "Speex", 0),
    constant_text("NELLYMOSER", "Nellymoser", 0),
};

}  // namespace

constexpr ClassBinding binding{.name = "SoundCodec", .statics = kMembers, .statics_on = Holder::Singleton};

}  // namespace pennon_core::avm1::globals::sound_codec
