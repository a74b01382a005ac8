#pragma once
// Ogg Vorbis files made in the test, for the readers of sounds.
#include <cstdint>
#include <string>
#include <vector>

namespace quor::test {

// Encodes channel-major float PCM (-1..1) into an Ogg Vorbis file, with
// `comments` ("LOOPSTART=100") in its comment header.
std::vector<std::uint8_t> encode_ogg(const std::vector<std::vector<float>>& channels, int rate,
                                     const std::vector<std::string>& comments = {});

}  // namespace quor::test
