// The WADY header, decoder and encoder.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "sound/wady.h"

namespace quor {
namespace {

// Decodes one sample per code, so the output is as long as the input, which must hold whole
// frames. The predictors are the caller's and keep their final values, so a second call continues
// where the first one ended.
std::vector<std::int16_t> decode(std::vector<std::uint8_t> codes, int channels, int scale,
                                 WadyPredictors& predictors, bool silent = false) {
  std::vector<std::int16_t> out(codes.size());
  const std::size_t frames = decode_wady(codes, channels, scale, predictors, silent, out);
  EXPECT_EQ(frames, codes.size() / static_cast<std::size_t>(channels));
  return out;
}

// A single mono code: the expected value is both the sample that comes out and the predictor left
// for the next code.
struct StepCase {
  std::int16_t predictor;
  std::uint8_t code;
  int scale;
  std::int16_t expected;
};

TEST(WadyDecode, OneCodeMovesThePredictor) {
  // Codes from 128 up set the sample to (code - 128) * 512 in 16 bits, so 191 gives 63 * 512 =
  // 32256 and 192 wraps to -32768. Below 128 the low six bits choose a step, 64 makes it negative,
  // and the scale multiplies it. So 32000 + 2000 = 34000 becomes 34000 - 65536 = -31536.
  const StepCase cases[] = {
      {1234, 128, 1, 0},          // absolute codes ignore the predictor
      {1234, 191, 1, 32256},
      {1234, 192, 1, -32768},
      {1234, 255, 1, -512},
      {32000, 63, 2, -31536},     // 32000 + 2 * 1000 wraps, no clamping
      {-32000, 127, 2, 31536},    // and the same downwards
      {1234, 64, 3, 1234},        // the second zero step
      {1234, 0, 3, 1234},
      {1234, 65, 3, 1228},        // -scale * 2
      {100, 41, 1, 355},          // step 255
      {100, 105, 4, 100 - 4 * 255},
      {5, 63, 0, 5},              // scale 0 turns every step off
  };
  for (const StepCase& c : cases) {
    WadyPredictors predictors;
    predictors.value[0] = c.predictor;
    const auto out = decode({c.code}, 1, c.scale, predictors);
    EXPECT_EQ(out[0], c.expected) << "code " << int(c.code) << " scale " << c.scale;
    EXPECT_EQ(predictors.value[0], c.expected);
  }
}

// Codes are interleaved like the samples, and both predictors start at 0. The two sequences
// differ, so a predictor shared between the channels would show at once.
TEST(WadyDecode, StereoChannelsKeepTheirOwnPredictors) {
  WadyPredictors predictors;
  // left: absolute 1024, then +2, +1000; right: +1000, -2, absolute -512
  const auto out = decode({130, 63, 1, 65, 63, 255}, 2, 1, predictors);
  EXPECT_EQ(out, (std::vector<std::int16_t>{1024, 1000, 1026, 998, 2026, -512}));
  EXPECT_EQ(predictors.value[0], 2026);
  EXPECT_EQ(predictors.value[1], -512);
}

TEST(WadyDecode, SilentOutputStillAdvancesThePredictors) {
  for (int channels : {1, 2}) {
    WadyPredictors predictors;
    const auto silent = decode({63, 63, 63, 63}, channels, 1, predictors, true);
    EXPECT_EQ(silent, (std::vector<std::int16_t>{0, 0, 0, 0}));
    const auto after = decode(std::vector<std::uint8_t>(channels, 1), channels, 1, predictors);
    // Four codes of +1000 leave 4000 in the single mono predictor but 2000 in each stereo one.
    // Code 1 then adds 2, which gives 4002 or 2002.
    EXPECT_EQ(after[0], channels == 1 ? 4002 : 2002) << channels;
  }
}

TEST(WadyDecode, StopsAtTheShorterSpanAndAtWholeFrames) {
  WadyPredictors predictors;
  std::vector<std::uint8_t> codes = {129, 130, 131, 132, 133};
  // Filled with 7 so that a sample the decoder did not write can be recognised.
  std::vector<std::int16_t> out(3, 7);
  // Five codes and room for three samples leave three usable codes, which is one whole stereo
  // frame. The third sample stays as it was.
  EXPECT_EQ(decode_wady(codes, 2, 1, predictors, false, out), 1u);
  EXPECT_EQ(out, (std::vector<std::int16_t>{512, 1024, 7}));
  // More than two channels decode nothing, even though the spans have room for one frame of three.
  EXPECT_EQ(decode_wady(codes, 3, 1, predictors, false, out), 0u);
}

// Builds a header followed by data_bytes codes of 64, the zero step, so the data decode to
// silence. The size written in the header is whatever h says and may differ from the real one.
std::vector<std::uint8_t> stream_bytes(const WadyHeader& h, std::size_t data_bytes) {
  const auto header = make_wady_header(h);
  std::vector<std::uint8_t> bytes(header.begin(), header.end());
  bytes.resize(kWadyHeaderSize + data_bytes, 64);
  return bytes;
}

TEST(WadyHeader, WrittenHeaderReadsBackWithItsOutputFormat) {
  // The values test the width and sign of the fields: 200 does not fit a signed byte, -300 needs
  // its sign kept, and 32767 is the largest predictor.
  WadyHeader h;
  h.scale = 200;
  h.channels = 2;
  h.sample_rate = 22050;
  h.data_size = 123456;
  h.loop_start = 1000;
  h.loop_predictor[0] = -300;
  h.loop_predictor[1] = 32767;
  const auto bytes = make_wady_header(h);
  WadyHeader back;
  // The header promises 123456 bytes of data that are not there. Parsing looks at the header
  // alone; comparing sizes is left to the stream check.
  ASSERT_EQ(parse_wady_header(bytes, back), 0);
  EXPECT_EQ(back.scale, 200);
  EXPECT_EQ(back.channels, 2);
  EXPECT_EQ(back.sample_rate, 22050u);
  EXPECT_EQ(back.data_size, 123456u);
  EXPECT_EQ(back.loop_start, 1000u);
  EXPECT_EQ(back.loop_predictor[0], -300);
  EXPECT_EQ(back.loop_predictor[1], 32767);
  // format tag 1, 2 channels, 22050 Hz, 88200 bytes/s, block 4, 16 bits
  const std::uint8_t format[16] = {1, 0, 2, 0, 0x22, 0x56, 0, 0, 0x88, 0x58, 0x01, 0, 4, 0, 16, 0};
  EXPECT_TRUE(std::equal(std::begin(format), std::end(format), bytes.begin() + 32));
}

TEST(WadyHeader, MalformedHeadersAreRefused) {
  WadyHeader good;
  good.channels = 2;
  good.sample_rate = 44100;
  good.data_size = 8;
  auto bytes = stream_bytes(good, 8);
  WadyHeader out;
  ASSERT_EQ(parse_wady_header(bytes, out), 0);

  EXPECT_EQ(wady_header_fault(bytes), "");

  // Each damaged copy is wrong in one way only, and refused for it.
  EXPECT_EQ(parse_wady_header(std::span(bytes).first(47), out), -1);
  EXPECT_EQ(wady_header_fault(std::span(bytes).first(47)), "short header");
  // Exactly 48 bytes make a complete header, and missing data are not a fault at this stage.
  EXPECT_EQ(wady_header_fault(std::span(bytes).first(48)), "");
  auto bad_magic = bytes;
  bad_magic[3] = 'X';
  EXPECT_EQ(parse_wady_header(bad_magic, out), -1);
  EXPECT_EQ(wady_header_fault(bad_magic), "not WADY");
  // Byte 6 holds the channel count; 0 and 3 are the nearest values outside the accepted 1 and 2.
  for (std::uint8_t channels : {0, 3}) {
    auto bad = bytes;
    bad[6] = channels;
    EXPECT_EQ(parse_wady_header(bad, out), -1) << int(channels);
    EXPECT_EQ(wady_header_fault(bad), "channels") << int(channels);
  }
  auto no_rate = bytes;
  // The rate takes the four bytes from offset 8, lowest first, so setting byte 8 alone to 1 below
  // means 1 Hz.
  std::fill(no_rate.begin() + 8, no_rate.begin() + 12, 0);
  EXPECT_EQ(parse_wady_header(no_rate, out), -1);
  EXPECT_EQ(wady_header_fault(no_rate), "sample rate");
  no_rate[8] = 1;  // the lowest rate there is
  EXPECT_EQ(wady_header_fault(no_rate), "");
}

TEST(WadyHeader, StreamCheckRefusesWhatThePlayerCannotHold) {
  struct Case {
    int channels;
    std::uint32_t rate, data_size, loop_start;
    std::size_t available;
    int expected;
    std::string_view fault;
  };
  // Sizes and loop_start count codes of one byte each, not frames. The rate limit is on rate *
  // channels: 2 * 44100 = 88200 passes, while 2 * 48000 = 96000 does not.
  const Case cases[] = {
      {2, 44100, 100, 0, 100, 0, ""},
      {2, 44100, 100, 98, 100, 0, ""},                        // last frame
      {2, 44100, 100, 100, 100, -1, "loop past the end"},     // an empty loop
      {2, 44100, 101, 0, 100, -1, "data past the entry"},
      {2, 44100, 2, 0, 100, 0, ""},                           // one whole frame
      {2, 44100, 1, 0, 100, -1, "no whole frame"},
      {1, 88200, 100, 0, 100, 0, ""},  // as many codes per second as 44.1 kHz stereo
      {2, 48000, 100, 0, 100, -1, "codes per second"},  // more
      {1, 88201, 100, 0, 100, -1, "codes per second"},
      {3, 44100, 100, 0, 100, -1, "channels"},
      {1, 0, 100, 0, 100, -1, "sample rate"},
  };
  for (const Case& c : cases) {
    WadyHeader h;
    h.channels = c.channels;
    h.sample_rate = c.rate;
    h.data_size = c.data_size;
    h.loop_start = c.loop_start;
    EXPECT_EQ(check_wady_stream(h, c.available), c.expected)
        << c.channels << " " << c.rate << " " << c.data_size << " " << c.loop_start;
    // Checking the fault text as well proves that a case is refused for the reason it was written
    // for and not for another one.
    EXPECT_EQ(wady_stream_fault(h, c.available), c.fault)
        << c.channels << " " << c.rate << " " << c.data_size << " " << c.loop_start;
  }
  WadyHeader odd;
  odd.channels = 2;
  odd.loop_start = 7;  // inside frame 3: wrapping there would swap left and right
  // The division by the channel count rounds down: 7 / 2 = 3, so playback wraps to code 6, the
  // left sample of that frame.
  EXPECT_EQ(wady_loop_frame(odd), 3u);
}

TEST(WadyHeader, EveryTruncationOfAStreamIsRefusedWithoutReadingPastIt) {
  WadyHeader h;
  h.channels = 2;
  h.sample_rate = 8000;
  h.data_size = 64;
  const auto bytes = stream_bytes(h, 64);
  // Lengths below 48 fail as short headers. From 48 to 111 the header is whole, but its 64 bytes
  // of data do not fit in what follows.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    // a copy of exactly n bytes, so a read past it is a heap overflow
    std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<long>(n));
    WadyHeader out;
    std::vector<std::int16_t> pcm;
    EXPECT_EQ(decode_wady_stream(prefix, out, pcm), -1) << n;
  }
  WadyHeader out;
  std::vector<std::int16_t> pcm;
  ASSERT_EQ(decode_wady_stream(bytes, out, pcm), 0);
  EXPECT_EQ(pcm.size(), 64u);
}

// Samples that the decoder itself produced from random codes: a perfect
// encoder must find codes that reproduce them exactly.
std::vector<std::int16_t> decodable_signal(int channels, int scale, std::size_t frames,
                                           unsigned seed) {
  // The standard fixes the sequence of this generator for a given seed, so the signal is the same
  // on each platform. The codes cover the full byte range, absolute ones included.
  std::mt19937 random(seed);
  std::vector<std::uint8_t> codes(frames * static_cast<std::size_t>(channels));
  for (auto& c : codes) c = static_cast<std::uint8_t>(random() % 256);
  WadyPredictors predictors;
  return decode(codes, channels, scale, predictors);
}

// Decodes the encoder's finished bytes, header included, and hands the parsed header back so the
// caller can check its fields too.
std::vector<std::int16_t> round_trip(const WadyEncodeResult& encoded, WadyHeader& header) {
  std::vector<std::int16_t> pcm;
  EXPECT_EQ(decode_wady_stream(encoded.bytes, header, pcm), 0);
  return pcm;
}

TEST(WadyEncode, ReproducesDecodableSignalsExactlyAtEveryScale) {
  // scale 40 makes steps wrap past the 16-bit ends: the encoder has to use that
  for (int scale : {1, 3, 40, 255}) {
    for (int channels : {1, 2}) {
      const auto source = decodable_signal(channels, scale, 3000, 7 + scale);
      WadyEncodeOptions options;
      // Setting the scale keeps the scale search out of this test: a mismatch can only come from
      // the choice of codes.
      options.scale = scale;
      WadyEncodeResult encoded;
      ASSERT_EQ(encode_wady(source, channels, 22050, options, encoded), 0);
      WadyHeader header;
      EXPECT_EQ(round_trip(encoded, header), source) << "scale " << scale << " ch " << channels;
      EXPECT_EQ(header.scale, scale);
      EXPECT_EQ(header.channels, channels);
      EXPECT_EQ(header.sample_rate, 22050u);
    }
  }
}

TEST(WadyEncode, ChoosesTheScaleThatFitsBest) {
  // The signal was made with scale 7, so encoding it at 7 can leave no error at all, and the
  // search should settle there.
  const auto source = decodable_signal(2, 7, 5000, 99);
  EXPECT_EQ(choose_wady_scale(source, 2), 7);
  WadyEncodeResult encoded;
  ASSERT_EQ(encode_wady(source, 2, 44100, {}, encoded), 0);
  EXPECT_EQ(encoded.scale, 7);
  WadyHeader header;
  EXPECT_EQ(round_trip(encoded, header), source);
}

TEST(WadyEncode, LongInputsAreJudgedOnExcerptsAndFinalists) {
  // longer than the excerpts, so the scale is first estimated on parts of it
  const auto source = decodable_signal(1, 12, 60000, 5);
  EXPECT_EQ(choose_wady_scale(source, 1), 12);
}

TEST(WadyEncode, JumpsBeyondEveryStepUseAbsoluteCodes) {
  // At scale 1 the largest step is 1000. The jump from 30000 to -30000 is 60000, or 5536 the other
  // way round through the 16-bit wrap, so no step reaches it.
  const std::vector<std::int16_t> source = {30000, -30000, 30100, 0, 32000, -32768};
  WadyEncodeOptions options;
  options.scale = 1;
  WadyEncodeResult encoded;
  ASSERT_EQ(encode_wady(source, 1, 8000, options, encoded), 0);
  WadyHeader header;
  const auto decoded = round_trip(encoded, header);
  // Absolute codes lie 512 apart, so the nearest one is at most 256 away. The sample 32000 meets
  // that limit exactly, halfway between 31744 and 32256.
  for (std::size_t i = 0; i < source.size(); ++i)
    EXPECT_LE(std::abs(decoded[i] - source[i]), 256) << i;
}

TEST(WadyEncode, LoopPredictorsResumeTheFirstPassExactly) {
  std::vector<std::int16_t> source;
  // The channels differ in pitch, level and phase, so loop predictors that were swapped or shared
  // would not reproduce the first pass.
  for (int i = 0; i < 4000; ++i) {
    const double t = i / 8000.0;
    source.push_back(static_cast<std::int16_t>(9000 * std::sin(2 * M_PI * 330 * t)));
    source.push_back(static_cast<std::int16_t>(7000 * std::sin(2 * M_PI * 440 * t + 1)));
  }
  WadyEncodeOptions options;
  options.loop_frame = 1234;
  WadyEncodeResult encoded;
  ASSERT_EQ(encode_wady(source, 2, 8000, options, encoded), 0);
  WadyHeader header;
  const auto first_pass = round_trip(encoded, header);
  // The option counts frames but the header counts codes: 1234 * 2 = 2468.
  ASSERT_EQ(header.loop_start, 2468u);

  // a wrap restarts the decoder at the loop point with the stored predictors
  WadyPredictors predictors;
  predictors.value[0] = header.loop_predictor[0];
  predictors.value[1] = header.loop_predictor[1];
  // The data run to the end of the stream, so this span holds everything from the loop point on,
  // and the comparison covers the whole repeated part.
  const auto codes = std::span(encoded.bytes).subspan(kWadyHeaderSize + header.loop_start);
  std::vector<std::int16_t> after_wrap(codes.size());
  decode_wady(codes, 2, header.scale, predictors, false, after_wrap);
  EXPECT_TRUE(std::equal(after_wrap.begin(), after_wrap.end(), first_pass.begin() + 2468));
  EXPECT_NE(header.loop_predictor[0], 0);  // the sine is mid-swing there
}

TEST(WadyEncode, ToneRoundTripIsClean) {
  std::vector<std::int16_t> source;
  for (int i = 0; i < 44100; ++i) {
    const double t = i / 44100.0;
    // The tone rises over the first 0.05 s and then decays to about 0.14 at the end. The three
    // sines add up to 19000 at most, so the cast to 16 bits cannot overflow.
    const double envelope = std::min(1.0, t * 20) * std::exp(-t * 2);
    source.push_back(static_cast<std::int16_t>(
        envelope * (8000 * std::sin(2 * M_PI * 261.6 * t) + 6000 * std::sin(2 * M_PI * 329.6 * t) +
                    5000 * std::sin(2 * M_PI * 392.0 * t))));
  }
  WadyEncodeResult encoded;
  ASSERT_EQ(encode_wady(source, 1, 44100, {}, encoded), 0);
  WadyHeader header;
  const auto decoded = round_trip(encoded, header);
  // 40 dB means that the error is about a hundredth of the signal's amplitude.
  EXPECT_GT(snr_db(source, decoded), 40.0);
  // The ratio the encoder reports must match the one measured on the decoded stream, so callers
  // can rely on it without decoding again.
  EXPECT_NEAR(encoded.snr_db, snr_db(source, decoded), 1e-9);
}

TEST(WadyEncode, RefusesArgumentsThatMakeNoStream) {
  const std::vector<std::int16_t> pcm = {1, 2, 3, 4};
  struct Case {
    int channels;
    std::uint32_t rate, loop_frame;
    int scale;
  };
  // Each case has one bad argument. Four samples are two stereo frames, so loop frame 2 is already
  // past the last one, and 256 and -1 lie just outside the scale range of one byte.
  const Case cases[] = {{0, 8000, 0, 0}, {3, 8000, 0, 0}, {1, 0, 0, 0},
                        {2, 8000, 2, 0}, {1, 8000, 0, 256}, {1, 8000, 0, -1}};
  for (const Case& c : cases) {
    WadyEncodeOptions options;
    options.loop_frame = c.loop_frame;
    options.scale = c.scale;
    WadyEncodeResult encoded;
    EXPECT_EQ(encode_wady(pcm, c.channels, c.rate, options, encoded), -1)
        << c.channels << " " << c.rate << " " << c.loop_frame << " " << c.scale;
  }
  WadyEncodeResult encoded;
  // Without samples there is no frame to store or to loop to, so empty input is refused even
  // though the other arguments are valid.
  EXPECT_EQ(encode_wady(std::span<const std::int16_t>(), 1, 8000, {}, encoded), -1);
}

}  // namespace
}  // namespace quor
