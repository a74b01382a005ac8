// Ogg Vorbis fixtures, written with the Vorbis encoder.
#include "support/ogg_files.h"

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace quor::test {

namespace {

// The page only points into memory owned by the ogg stream, so its bytes are copied out before the
// next stream call.
void append_page(std::vector<std::uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

// Encodes channel-major float PCM (-1..1) into an Ogg Vorbis file.
std::vector<std::uint8_t> encode_ogg(const std::vector<std::vector<float>>& channels, int rate,
                                     const std::vector<std::string>& comments) {
  std::vector<std::uint8_t> out;
  vorbis_info info;
  vorbis_info_init(&info);
  // Quality 0.5 on the encoder's scale; settings it refuses give an empty result.
  if (vorbis_encode_init_vbr(&info, static_cast<long>(channels.size()), rate, 0.5f) != 0) return out;
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  for (const std::string& text : comments) vorbis_comment_add(&comment, text.c_str());
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1);
  ogg_packet packets[3];
  // A Vorbis stream must begin with these three packets in this order: identification, comments,
  // setup.
  vorbis_analysis_headerout(&dsp, &comment, &packets[0], &packets[1], &packets[2]);
  for (ogg_packet& p : packets) ogg_stream_packetin(&stream, &p);
  // Flushing forces out even a part-filled page, so the first audio packet starts on a new page,
  // as Vorbis in Ogg requires.
  ogg_page page;
  while (ogg_stream_flush(&stream, &page)) append_page(out, page);

  // The first channel sets the length, so there must be at least one channel and none may be
  // longer.
  const int frames = static_cast<int>(channels[0].size());
  float** buffer = vorbis_analysis_buffer(&dsp, frames);
  for (std::size_t c = 0; c < channels.size(); ++c)
    std::copy(channels[c].begin(), channels[c].end(), buffer[c]);
  vorbis_analysis_wrote(&dsp, frames);
  // A count of zero marks the end of the input, which lets the encoder finish its last blocks.
  vorbis_analysis_wrote(&dsp, 0);
  ogg_packet packet;
  while (vorbis_analysis_blockout(&dsp, &block) == 1) {
    vorbis_analysis(&block, nullptr);
    vorbis_bitrate_addblock(&block);
    while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
      ogg_stream_packetin(&stream, &packet);
      while (ogg_stream_pageout(&stream, &page)) append_page(out, page);
    }
  }
  while (ogg_stream_flush(&stream, &page)) append_page(out, page);
  // The block and the encoder state are cleared before the info they were built on.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace quor::test
