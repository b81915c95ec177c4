#pragma once
// The saved Smooth Motion switch as the tray reads it.
namespace pennon_launcher::parts {

// "frame_interpolation" of the player's preferences; off when missing.
bool saved_smooth_motion();

}  // namespace pennon_launcher::parts
