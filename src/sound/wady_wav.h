#pragma once
// RIFF WAVE files in and out of the WADY tool: the source of an encoding and
// the result of a decoding. Reading takes integer PCM of 8, 16, 24 or 32 bits
// and 32-bit float, mono or stereo, and gives 16-bit samples.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kit/audio.h"

namespace quor {

// -1 with a reason in `error` on a file that is not a WAVE file of a kind
// listed above. A data chunk that claims more bytes than the file has is
// read as far as it goes (files written while recording often say 0 or ~0).
int read_wav(std::span<const std::uint8_t> bytes, kit::Pcm& out, std::string& error);

// A 16-bit PCM WAVE file of `pcm`; empty when it would pass the format's 4 GB.
std::vector<std::uint8_t> make_wav(const kit::Pcm& pcm);

}  // namespace quor
