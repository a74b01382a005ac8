#pragma once
// Ogg Vorbis files from float tracks (libvorbisenc).
#include <cstdint>
#include <vector>

#include "synth.h"

namespace demo {

// Encodes one (mono) or two (stereo) tracks of equal rate and length at
// Vorbis quality `quality` (-0.1..1). Empty on failure.
std::vector<std::uint8_t> encode_ogg(const std::vector<const Track*>& channels, float quality);

}  // namespace demo
