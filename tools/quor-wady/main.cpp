// quor-wady: makes WADY music streams from WAVE or Ogg Vorbis files and
// decodes them back to WAVE.
//
//   quor-wady encode IN.wav|IN.ogg OUT [--loop SAMPLE] [--scale N]
//   quor-wady decode IN OUT.wav
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

#include "authoring/sources.h"
#include "kit/audio.h"
#include "kit/files.h"
#include "sound/wady.h"
#include "sound/wady_wav.h"

namespace {

// Turns a WAVE or Ogg Vorbis sound into a WADY stream, or a stream back into a WAVE file, and
// prints a one-line summary. encode gets its samples through read_source, checks the loop point,
// and has encode_music build the bytes; decode parses the header, then the samples, then wraps
// them as WAVE. Returning the result of fail both prints the message and sets exit status 1. The
// output is written after every conversion step has succeeded, so a failed conversion leaves an
// existing file as it was.
int fail(const std::string& message) {
  std::cerr << "quor-wady: " << message << "\n";
  return 1;
}

// A non-zero result has already been printed, so the caller just passes it on.
int read_source(const std::string& path, quor::kit::Pcm& pcm) {
  const auto read = quor::kit::read_file(path);
  if (!read) return fail("cannot read " + path);
  std::string error;
  if (!quor::authoring::decode_sound_source(*read, pcm, error)) return fail(path + ": " + error);
  return 0;
}

int encode(const std::string& input, const std::string& output, std::int64_t loop, int scale) {
  quor::kit::Pcm pcm;
  if (int r = read_source(input, pcm); r != 0) return r;
  // The samples of all channels are counted together, so 88200 stereo samples are 44100 frames.
  const std::int64_t frames = static_cast<std::int64_t>(pcm.samples.size()) / pcm.channels;
  // Must precede the loop check, which would otherwise blame the default loop of 0 for an empty
  // source.
  if (frames == 0) return fail(input + ": no samples");
  // The loop point counts frames of the source, before any rate conversion: with 44100 frames,
  // 44099 is the last one accepted.
  if (loop < 0 || loop >= frames)
    return fail("--loop " + std::to_string(loop) + " is not a sample of the " +
                std::to_string(frames) + " in " + input);
  quor::authoring::MusicEncoding music;
  std::string error;
  // pcm is moved away here and must not be read afterwards; the summary takes its figures from
  // music.
  if (!quor::authoring::encode_music(std::move(pcm), loop, scale, music, error)) return fail(input + ": " + error);
  if (music.source_rate != music.rate)
    std::cerr << "quor-wady: " << input << ": " << music.source_rate << " Hz converted to 44100 Hz\n";
  if (!quor::kit::write_file(output, music.wady.bytes)) return fail("cannot write " + output);
  std::printf("%s: %d Hz, %s, %lld samples, loop at %lld, scale %d, SNR %.1f dB\n",
              output.c_str(), music.rate, music.channels == 2 ? "stereo" : "mono",
              static_cast<long long>(music.frames), static_cast<long long>(music.loop), music.wady.scale,
              music.wady.snr_db);
  return 0;
}

int decode(const std::string& input, const std::string& output) {
  const auto read = quor::kit::read_file(input);
  if (!read) return fail("cannot read " + input);
  const std::vector<std::uint8_t>& bytes = *read;
  quor::WadyHeader header;
  std::vector<std::int16_t> samples;
  // The three stream functions return 0 for success, unlike the bool helpers used elsewhere in
  // these tools.
  if (quor::parse_wady_header(bytes, header) != 0) return fail(input + ": not a WADY stream");
  if (quor::decode_wady_stream(bytes, header, samples) != 0)
    return fail(input + ": the data is shorter than its header says");
  // This check only warns, so the WAVE file is still written and the status stays 0. It must
  // follow the header parsing, since the subtraction would wrap for input shorter than a header.
  if (quor::check_wady_stream(header, bytes.size() - quor::kWadyHeaderSize) != 0)
    std::cerr << "quor-wady: warning: " << input << " is decoded but the engine refuses it "
              << "(rate, channels or loop point out of range)\n";
  // samples is emptied by the move, which is why the summary counts from pcm.
  quor::kit::Pcm pcm{static_cast<int>(header.sample_rate), header.channels, std::move(samples)};
  const auto wav = quor::make_wav(pcm);
  if (wav.empty()) return fail(input + ": too long for a WAVE file");
  if (!quor::kit::write_file(output, wav)) return fail("cannot write " + output);
  std::printf("%s: %u Hz, %s, %zu samples, loop at %u, scale %d\n", output.c_str(),
              header.sample_rate, header.channels == 2 ? "stereo" : "mono",
              pcm.samples.size() / static_cast<std::size_t>(header.channels),
              quor::wady_loop_frame(header), header.scale);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Makes WADY music streams and decodes them"};
  app.require_subcommand(1);
  app.set_help_all_flag("--help-all", "Print the help of every command and exit");

  std::string input, output;
  std::int64_t loop = 0;
  // The range check on --scale refuses 0, so 0 can only mean that the option was not given.
  int scale = 0;
  CLI::App* enc = app.add_subcommand("encode", "WAVE or Ogg Vorbis to WADY");
  enc->add_option("input", input, "source sound (.wav or .ogg)")->required();
  enc->add_option("output", output, "WADY stream to write")->required();
  enc->add_option("--loop", loop, "sample where playback wraps back to (default 0)");
  enc->add_option("--scale", scale, "step scale 1-255 (default: the one with the best SNR)")
      ->check(CLI::Range(1, 255));

  CLI::App* dec = app.add_subcommand("decode", "WADY to 16-bit WAVE (one pass, no loop)");
  dec->add_option("input", input, "WADY stream")->required();
  dec->add_option("output", output, "WAVE file to write")->required();

  CLI11_PARSE(app, argc, argv);
  if (enc->parsed()) return encode(input, output, loop, scale);
  // One subcommand is required, so if it was not encode it was decode.
  return decode(input, output);
}
