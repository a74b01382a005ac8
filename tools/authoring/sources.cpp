/*
 * Prepares authors' files for the script compiler and the WADY encoder. Scripts pass through
 * unchanged or are converted from UTF-8, with each conversion error turned into a message line.
 * Sounds are told apart by their first bytes and decoded to PCM, which encode_music brings down to
 * the player's rate and encodes. The loop readers return -1 when they find no usable loop point,
 * and encode_music refuses a negative loop, so a caller has to choose a value in between.
 */
#include "authoring/sources.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "kit/files.h"
#include "script/source.h"
#include "sound/wady_wav.h"

namespace quor::authoring {

std::optional<std::string> script_source_text(const std::string& shown_path, std::string_view bytes, bool utf8,
                                              std::vector<std::string>& encoding_errors) {
  // Shift_JIS input is copied without any check, so encoding errors can only come from UTF-8
  // sources.
  if (!utf8) return std::string(bytes);
  std::vector<EncodingError> errors;
  auto converted = source_from_utf8(bytes, errors);
  for (const auto& e : errors) {
    char code[16];
    // "U+" with at most eight hex digits and the ending null takes 11 bytes, within the 16 of the
    // buffer.
    std::snprintf(code, sizeof code, "U+%04X", e.code_point);
    // A code point of zero stands for bytes that could not be decoded, where there is no character
    // to show.
    encoding_errors.push_back(shown_path + "(" + std::to_string(e.line) + "):(ENCODING) " +
                              (e.code_point ? "no Shift_JIS form for \"" + e.character + "\" (" + code + ")"
                                            : std::string("bytes that are not UTF-8")));
  }
  return converted;
}

std::optional<std::string> load_script_source(const std::filesystem::path& path, bool utf8,
                                              std::vector<std::string>& encoding_errors) {
  auto bytes = kit::read_file_as_string(path);
  // An unreadable file adds no message, unlike a failed conversion, so the caller has to report
  // it.
  if (!bytes) return std::nullopt;
  return script_source_text(path.string(), *bytes, utf8, encoding_errors);
}

namespace {
bool is_ogg(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 4 && std::equal(bytes.begin(), bytes.begin() + 4, "OggS");
}
}  // namespace

bool decode_sound_source(std::span<const std::uint8_t> bytes, kit::Pcm& out, std::string& error) {
  // A file that starts as Ogg but fails to decode is not tried as WAVE.
  if (is_ogg(bytes)) {
    if (kit::decode_ogg(bytes, out) == 0) return true;
    error = "not a mono or stereo Ogg Vorbis file that decodes";
    return false;
  }
  return read_wav(bytes, out, error) == 0;
}

std::int64_t ogg_loop_start(std::span<const std::uint8_t> bytes, int* rate) {
  if (rate) *rate = 0;
  if (!is_ogg(bytes)) return -1;
  std::vector<std::string> comments;
  if (kit::read_ogg_comments(bytes, comments, rate) != 0) return -1;
  constexpr std::string_view kKey = "LOOPSTART=";
  for (const std::string& comment : comments) {
    // Skips a key with no value after it, and makes the indexing below stay inside the comment.
    if (comment.size() <= kKey.size()) continue;
    bool key_matches = true;  // comment field names are case-free
    for (std::size_t i = 0; i < kKey.size(); ++i)
      key_matches = key_matches && std::toupper(static_cast<unsigned char>(comment[i])) == kKey[i];
    if (!key_matches) continue;
    std::int64_t value = 0;
    for (std::size_t i = kKey.size(); i < comment.size(); ++i) {
      // The limit is tested before multiplying, so value is at most 2^40 and the next step stays
      // far inside 64 bits. Any character that is not a digit ends the search with -1, even if a
      // later comment holds a good number. "loopstart=44100" gives 44100.
      if (comment[i] < '0' || comment[i] > '9' || value > (std::int64_t{1} << 40)) return -1;
      value = value * 10 + (comment[i] - '0');
    }
    return value;
  }
  return -1;
}

bool encode_music(kit::Pcm pcm, std::int64_t loop, int scale, MusicEncoding& out, std::string& error) {
  // A frame is one sample for each channel: 88200 stereo samples are 44100 frames. Zero channels
  // count as no frames, which avoids dividing by zero.
  const std::int64_t frames = pcm.channels > 0 ? static_cast<std::int64_t>(pcm.samples.size()) / pcm.channels : 0;
  if (frames == 0) {
    error = "no samples";
    return false;
  }
  if (loop < 0 || loop >= frames) {
    error = "loop point " + std::to_string(loop) + " is not a sample of the " + std::to_string(frames);
    return false;
  }
  out.source_rate = pcm.rate;
  // The player takes at most 44.1 kHz: faster sources are converted down.
  if (pcm.rate > 44100) {
    kit::Pcm converted;
    if (kit::resample_pcm(pcm, 44100, converted) != 0) {
      error = "cannot convert " + std::to_string(pcm.rate) + " Hz";
      return false;
    }
    // Must come before pcm is replaced, since it needs the old rate. At 48000 Hz a loop at 96000
    // moves to 88200; fractions are dropped.
    loop = loop * 44100 / pcm.rate;
    pcm = std::move(converted);
  }
  out.loop = loop;
  out.rate = pcm.rate;
  out.channels = pcm.channels;
  // Counted again because a conversion changes the number of samples.
  out.frames = static_cast<std::int64_t>(pcm.samples.size()) / pcm.channels;
  WadyEncodeOptions options;
  options.loop_frame = static_cast<std::uint32_t>(loop);
  options.scale = scale;
  if (encode_wady(pcm.samples, pcm.channels, static_cast<std::uint32_t>(pcm.rate), options, out.wady) != 0) {
    error = "cannot be encoded (too long?)";
    return false;
  }
  return true;
}

std::int64_t ogg_file_loop_start(const std::filesystem::path& path, int* rate) {
  // The headers sit in the first pages; a file whose comments hold a large
  // picture is read whole.
  constexpr std::size_t kHead = 256 * 1024;
  if (rate) *rate = 0;
  const auto head = kit::read_file_head(path, kHead);
  if (!head || !is_ogg(*head)) return -1;
  int head_rate = 0;
  const std::int64_t loop = ogg_loop_start(*head, &head_rate);
  // A positive rate is taken to mean that the headers fitted in the head, and a head shorter than
  // kHead is already the entire file. Only a full head without a rate leads to the second read.
  if (head_rate > 0 || head->size() < kHead) {
    if (rate) *rate = head_rate;
    return loop;
  }
  const auto whole = kit::read_file(path);
  return whole ? ogg_loop_start(*whole, rate) : -1;
}

}  // namespace quor::authoring
