#pragma once
// Reading the authors' source files, shared by the single-step tools (quorc,
// quor-wady) and quor-build: script sources in either encoding, and music
// sources (WAVE or Ogg Vorbis) turned into WADY streams.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kit/audio.h"
#include "sound/wady.h"

namespace quor::authoring {

// A script source as the compiler takes it (Shift_JIS). UTF-8 sources are
// converted; each character without a Shift_JIS form adds a line
// "SOURCE(LINE):(ENCODING) ..." to `encoding_errors`, and a source with any
// such error gives nullopt.
std::optional<std::string> script_source_text(const std::string& shown_path, std::string_view bytes, bool utf8,
                                              std::vector<std::string>& encoding_errors);
// The same, read from a file; nullopt too when the file cannot be read.
std::optional<std::string> load_script_source(const std::filesystem::path& path, bool utf8,
                                              std::vector<std::string>& encoding_errors);

// WAVE or Ogg Vorbis, told apart by their first bytes. False with the reason.
bool decode_sound_source(std::span<const std::uint8_t> bytes, kit::Pcm& out, std::string& error);

// The loop point an Ogg file carries in its LOOPSTART comment (a sample
// number), or -1 when it has none or the bytes are not Ogg. `rate`, when
// given, receives the file's sample rate (0 when not Ogg).
std::int64_t ogg_loop_start(std::span<const std::uint8_t> bytes, int* rate = nullptr);

// The same from a file, reading only as much of it as its headers take.
std::int64_t ogg_file_loop_start(const std::filesystem::path& path, int* rate = nullptr);

struct MusicEncoding {
  WadyEncodeResult wady;
  int source_rate = 0;     // before any conversion
  int rate = 0;            // of the stream
  int channels = 0;
  std::int64_t frames = 0;  // of the stream
  std::int64_t loop = 0;   // the loop sample at the stream's rate
};

// Encodes a music source into a WADY stream looping back to sample `loop`
// (of the source). Sources faster than the player's 44.1 kHz are converted
// down (the loop point with them). False with the reason.
bool encode_music(kit::Pcm pcm, std::int64_t loop, int scale, MusicEncoding& out, std::string& error);

}  // namespace quor::authoring
