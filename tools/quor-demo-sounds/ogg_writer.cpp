/*
 * Turns one or two float tracks into a complete Ogg Vorbis file held in memory. The header packets
 * go out first on pages of their own, then the samples are fed in chunks, and after each chunk the
 * finished packets move through the Ogg stream into pages appended to the result. The Vorbis
 * states build on one another, so they are set up in the order info, dsp, block and released in
 * reverse.
 */
#include "ogg_writer.h"

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace demo {
namespace {

void append_page(std::vector<std::uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

// The encoder's state, released in one place whatever happens.
struct Encoder {
  vorbis_info info;
  vorbis_comment comment;
  vorbis_dsp_state dsp;
  vorbis_block block;
  ogg_stream_state stream;
  bool started = false;

  Encoder() {
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
  }
  ~Encoder() {
    // Until `started` is set only the info and comment exist, so a refused encoder setup releases
    // just those two. The info goes last because the dsp state refers to it.
    if (started) {
      ogg_stream_clear(&stream);
      vorbis_block_clear(&block);
      vorbis_dsp_clear(&dsp);
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
  }
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
};

void drain_packets(Encoder& enc, std::vector<std::uint8_t>& out) {
  ogg_packet packet;
  ogg_page page;
  while (vorbis_analysis_blockout(&enc.dsp, &enc.block) == 1) {
    vorbis_analysis(&enc.block, nullptr);
    vorbis_bitrate_addblock(&enc.block);
    while (vorbis_bitrate_flushpacket(&enc.dsp, &packet)) {
      ogg_stream_packetin(&enc.stream, &packet);
      while (ogg_stream_pageout(&enc.stream, &page)) append_page(out, page);
    }
  }
}

}  // namespace

std::vector<std::uint8_t> encode_ogg(const std::vector<const Track*>& channels, float quality) {
  std::vector<std::uint8_t> out;
  if (channels.empty() || channels.size() > 2) return out;
  const int rate = channels[0]->rate;
  const std::size_t frames = channels[0]->samples.size();
  for (const Track* t : channels)
    if (t->rate != rate || t->samples.size() != frames) return out;

  Encoder enc;
  if (vorbis_encode_init_vbr(&enc.info, static_cast<long>(channels.size()), rate, quality) != 0) return out;
  vorbis_comment_add_tag(&enc.comment, "ENCODER", "quor-demo-sounds");
  vorbis_analysis_init(&enc.dsp, &enc.info);
  vorbis_block_init(&enc.dsp, &enc.block);
  ogg_stream_init(&enc.stream, 1);  // a fixed serial number keeps the files the same from run to run
  enc.started = true;

  ogg_packet headers[3];
  vorbis_analysis_headerout(&enc.dsp, &enc.comment, &headers[0], &headers[1], &headers[2]);
  for (ogg_packet& p : headers) ogg_stream_packetin(&enc.stream, &p);
  // Flushing closes the page even though it is not full, so the audio packets begin on a fresh
  // page, as Ogg Vorbis requires.
  ogg_page page;
  while (ogg_stream_flush(&enc.stream, &page)) append_page(out, page);

  constexpr std::size_t kChunk = 4096;
  for (std::size_t done = 0; done < frames; done += kChunk) {
    // The last chunk is shorter: 6615 frames go in as 4096 and then 2519.
    const std::size_t n = std::min(kChunk, frames - done);
    float** buffer = vorbis_analysis_buffer(&enc.dsp, static_cast<int>(n));
    for (std::size_t c = 0; c < channels.size(); ++c)
      for (std::size_t i = 0; i < n; ++i)
        buffer[c][i] = std::clamp(channels[c]->samples[done + i], -1.0f, 1.0f);
    vorbis_analysis_wrote(&enc.dsp, static_cast<int>(n));
    drain_packets(enc, out);
  }
  // Writing zero samples tells the encoder that the input has ended; it then gives up its
  // remaining blocks and marks the last packet as the end of the stream.
  vorbis_analysis_wrote(&enc.dsp, 0);
  drain_packets(enc, out);
  while (ogg_stream_flush(&enc.stream, &page)) append_page(out, page);
  return out;
}

}  // namespace demo
