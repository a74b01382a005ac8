#pragma once
// Sound handles and the streaming music channel, mixed in the audio device's
// callback. Filled by the sound module.

namespace quor::kit {

struct KitAudio {};

}  // namespace quor::kit
