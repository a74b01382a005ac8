// Fuzz target: WADY music streams and the WAVE files the encoder reads.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sound/wady.h"
#include "sound/wady_wav.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> bytes(data, size);
  quor::WadyHeader header;
  std::vector<std::int16_t> pcm;
  quor::decode_wady_stream(bytes, header, pcm);
  quor::kit::Pcm wav;
  std::string error;
  quor::read_wav(bytes, wav, error);
  return 0;
}
