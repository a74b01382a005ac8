// WebM movies for the tools and the tests: pictures through the VP8 encoder,
// sound through the Vorbis encoder, interleaved by the muxer. Each picture is
// followed by the sound up to its end, so that the file interleaves finely
// and a player never has to read far ahead of one stream for the other.
#include "kit/movie_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>

namespace quor::kit {
namespace {

// Owns everything one write_movie call allocates, so each early return frees it through the
// destructor. The pointers start null and the free calls accept null, which lets a half-opened
// writer go the same way. Both encoders share `frame` and `packet`, one use at a time.
struct Writer {
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* video_stream = nullptr;
  AVStream* audio_stream = nullptr;
  SwsContext* scaler = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  // Doubles as the timestamp of the next sound frame. One sound frame is one sample of each
  // channel.
  std::int64_t sound_written = 0;  // sound frames handed to the encoder
  bool header_written = false;

  ~Writer() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    sws_freeContext(scaler);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    // Freeing the format context does not close its file, so that comes first. The streams belong
    // to the context and go with it.
    if (format != nullptr) {
      if (format->pb != nullptr) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }
};

// The result is false in every case, so a caller can set `error` and return in one statement.
bool fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

bool open_video(Writer& w, const MovieRecipe& r, std::string& error) {
  const AVCodec* codec = avcodec_find_encoder_by_name("libvpx");
  if (codec == nullptr) return fail(error, "no VP8 encoder");
  w.video = avcodec_alloc_context3(codec);
  w.video->width = r.width;
  w.video->height = r.height;
  w.video->pix_fmt = AV_PIX_FMT_YUV420P;
  // One tick lasts one picture, which lets encode_picture use the picture's index as its
  // timestamp.
  w.video->time_base = AVRational{1, r.frames_per_second};
  w.video->framerate = AVRational{r.frames_per_second, 1};
  w.video->gop_size = r.frames_per_second * 2;
  w.video->thread_count = 1;  // the same bytes on every build
  // The chosen rate is an eighth of a bit per pixel, with a floor: 640x360 at 30 gives 864,000,
  // while 160x120 at 30 gives 72,000 and is raised to 200,000. The product fits an int only within
  // valid_recipe's limits: 4096 * 4096 * 120 is 2,013,265,920.
  w.video->bit_rate = r.video_bit_rate > 0 ? r.video_bit_rate
                                           : std::max(200'000, r.width * r.height * r.frames_per_second / 8);
  av_opt_set(w.video->priv_data, "deadline", "realtime", 0);
  av_opt_set_int(w.video->priv_data, "cpu-used", 8, 0);
  // Some containers keep the codec's setup data in the file header instead of in the packets. The
  // encoder has to know this before it is opened.
  if (w.format->oformat->flags & AVFMT_GLOBALHEADER) w.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(w.video, codec, nullptr) < 0) return fail(error, "the VP8 encoder refused the settings");
  w.video_stream = avformat_new_stream(w.format, nullptr);
  if (w.video_stream == nullptr) return fail(error, "out of memory");
  // Only a wish: avformat_write_header may replace it with the container's own unit, which is why
  // encode rescales each packet.
  w.video_stream->time_base = w.video->time_base;
  w.video_stream->avg_frame_rate = w.video->framerate;
  return avcodec_parameters_from_context(w.video_stream->codecpar, w.video) >= 0 ||
         fail(error, "the VP8 encoder gave no parameters");
}

bool open_audio(Writer& w, const MovieRecipe& r, std::string& error) {
  const AVCodec* codec = avcodec_find_encoder_by_name("libvorbis");
  if (codec == nullptr) return fail(error, "no Vorbis encoder");
  w.audio = avcodec_alloc_context3(codec);
  w.audio->sample_rate = r.sound.rate;
  w.audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
  av_channel_layout_default(&w.audio->ch_layout, r.sound.channels);
  w.audio->time_base = AVRational{1, r.sound.rate};
  // Quality-driven: a fixed bit rate is refused at some rates and channel counts.
  w.audio->flags |= AV_CODEC_FLAG_QSCALE;
  // Quality 4 on the encoder's own scale, in the lambda units FFmpeg expects here.
  w.audio->global_quality = 4 * FF_QP2LAMBDA;
  if (w.format->oformat->flags & AVFMT_GLOBALHEADER) w.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(w.audio, codec, nullptr) < 0) return fail(error, "the Vorbis encoder refused the settings");
  w.audio_stream = avformat_new_stream(w.format, nullptr);
  if (w.audio_stream == nullptr) return fail(error, "out of memory");
  w.audio_stream->time_base = w.audio->time_base;
  return avcodec_parameters_from_context(w.audio_stream->codecpar, w.audio) >= 0 ||
         fail(error, "the Vorbis encoder gave no parameters");
}

// Sends a frame (null: the end) and writes every packet the encoder gives.
bool encode(Writer& w, AVCodecContext* codec, AVStream* stream, const AVFrame* frame, std::string& error) {
  // Each call empties the encoder before it returns, so the next frame is not turned away for want
  // of room.
  if (avcodec_send_frame(codec, frame) < 0) return fail(error, "an encoder failed");
  for (;;) {
    const int got = avcodec_receive_packet(codec, w.packet);
    // Both are normal ends: the encoder wants another frame, or, after the null frame, has nothing
    // left.
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
    if (got < 0) return fail(error, "an encoder failed");
    // From encoder ticks to stream ticks: at 30 pictures a second and a stream counting
    // milliseconds, picture 2 becomes 67.
    av_packet_rescale_ts(w.packet, codec->time_base, stream->time_base);
    w.packet->stream_index = stream->index;
    // The muxer takes over the packet's data and leaves the packet blank, ready for the next
    // receive. It may hold packets back to order the two streams by time.
    if (av_interleaved_write_frame(w.format, w.packet) < 0) return fail(error, "cannot write the movie");
  }
}

bool encode_picture(Writer& w, const MovieRecipe& r, int index, Image& picture, std::string& error) {
  picture.width = r.width;
  picture.height = r.height;
  picture.indexed = false;
  // Opaque black, so whatever `draw` leaves untouched is defined and nothing of the previous
  // picture shows through.
  picture.pixels.assign(static_cast<std::size_t>(r.width) * r.height, 0xFF000000u);
  r.draw(index, picture);
  // `draw` could have resized the vector, and the scaler below reads width * height * 4 bytes from
  // it regardless.
  if (picture.pixels.size() != static_cast<std::size_t>(r.width) * r.height)
    return fail(error, "a picture was drawn at the wrong size");
  // The encoder may still hold the last picture's buffer, so the frame lets go of it and gets a
  // new one. This also resets the fields, which are therefore set again each time.
  av_frame_unref(w.frame);
  w.frame->format = AV_PIX_FMT_YUV420P;
  w.frame->width = r.width;
  w.frame->height = r.height;
  if (av_frame_get_buffer(w.frame, 0) < 0) return fail(error, "out of memory");
  const std::uint8_t* source[4] = {reinterpret_cast<const std::uint8_t*>(picture.pixels.data()), nullptr, nullptr,
                                   nullptr};
  const int strides[4] = {r.width * 4, 0, 0, 0};
  sws_scale(w.scaler, source, strides, 0, r.height, w.frame->data, w.frame->linesize);
  w.frame->pts = index;
  return encode(w, w.video, w.video_stream, w.frame, error);
}

// The sound up to `until` frames of it, in the encoder's frame size.
bool encode_sound(Writer& w, const MovieRecipe& r, std::int64_t until, std::string& error) {
  const int channels = r.sound.channels;
  const std::int64_t total = static_cast<std::int64_t>(r.sound.samples.size()) / channels;
  until = std::min(until, total);
  // A frame_size of 0 means the encoder accepts any length.
  const int chunk = w.audio->frame_size > 0 ? w.audio->frame_size : 1024;
  // Whole chunks may run past `until`, and the next call starts from there. With chunks of 1024 at
  // 48000 Hz and 30 pictures a second, the first call (until 1600) writes 2048 and the second
  // (until 3200) reaches 4096.
  while (w.sound_written < until) {
    // Limited by `total`, not `until`: only the last frame of the sound may be short.
    const int count = static_cast<int>(std::min<std::int64_t>(chunk, total - w.sound_written));
    av_frame_unref(w.frame);
    w.frame->format = AV_SAMPLE_FMT_FLTP;
    w.frame->nb_samples = count;
    w.frame->sample_rate = r.sound.rate;
    if (av_channel_layout_copy(&w.frame->ch_layout, &w.audio->ch_layout) < 0 || av_frame_get_buffer(w.frame, 0) < 0)
      return fail(error, "out of memory");
    // Splits interleaved 16-bit samples into one float plane per channel; -32768 becomes -1.0.
    for (int c = 0; c < channels; ++c) {
      auto* plane = reinterpret_cast<float*>(w.frame->data[c]);
      for (int i = 0; i < count; ++i)
        plane[i] = r.sound.samples[static_cast<std::size_t>((w.sound_written + i) * channels + c)] / 32768.0f;
    }
    w.frame->pts = w.sound_written;
    w.sound_written += count;
    if (!encode(w, w.audio, w.audio_stream, w.frame, error)) return false;
  }
  return true;
}

// Runs before anything is allocated. Later code divides by the frame rate and channel count
// without checking them again.
bool valid_recipe(const MovieRecipe& r, std::string& error) {
  if (r.width < 2 || r.height < 2 || r.width % 2 != 0 || r.height % 2 != 0 || r.width > 4096 || r.height > 4096)
    return fail(error, "movie sides must be even, 2 to 4096");
  if (r.frames_per_second < 1 || r.frames_per_second > 120) return fail(error, "frame rate outside 1-120");
  if (r.frame_count < 1 || !r.draw) return fail(error, "a movie needs pictures");
  const bool has_sound = !r.sound.samples.empty();
  if (has_sound && (r.sound.rate < 8000 || r.sound.rate > 192000 || r.sound.channels < 1 || r.sound.channels > 2))
    return fail(error, "sound must be 1 or 2 channels at 8000-192000 Hz");
  return true;
}

}  // namespace

bool write_movie(const std::string& path, const MovieRecipe& r, std::string& error) {
  if (!valid_recipe(r, error)) return false;
  av_log_set_level(AV_LOG_QUIET);  // (the encoders' banners); failures come back in `error`
  Writer w;
  if (avformat_alloc_output_context2(&w.format, nullptr, "webm", path.c_str()) < 0 || w.format == nullptr)
    return fail(error, "no WebM writer");
  w.frame = av_frame_alloc();
  w.packet = av_packet_alloc();
  if (w.frame == nullptr || w.packet == nullptr) return fail(error, "out of memory");
  if (!open_video(w, r, error)) return false;
  const bool has_sound = !r.sound.samples.empty();
  if (has_sound && !open_audio(w, r, error)) return false;
  // The size stays the same; only the pixel format changes. BGRA is how 0xAARRGGBB lies in
  // little-endian memory.
  w.scaler = sws_getContext(r.width, r.height, AV_PIX_FMT_BGRA, r.width, r.height, AV_PIX_FMT_YUV420P, SWS_BILINEAR,
                            nullptr, nullptr, nullptr);
  if (w.scaler == nullptr) return fail(error, "no picture converter");
  if (avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return fail(error, "cannot create " + path);
  // Both streams must exist by now, since the header describes them.
  if (avformat_write_header(w.format, nullptr) < 0) return fail(error, "cannot write " + path);

  Image picture;
  for (int i = 0; i < r.frame_count; ++i) {
    if (!encode_picture(w, r, i, picture, error)) return false;
    // Counted from the start each time, so rounding does not add up: 44100 Hz at 24 pictures a
    // second gives 1837, then 3675.
    if (has_sound && !encode_sound(w, r, static_cast<std::int64_t>(i + 1) * r.sound.rate / r.frames_per_second, error))
      return false;
  }
  // Writes sound that outlasts the pictures. The size counts the samples of all channels, so it is
  // never below the total, and encode_sound clamps it.
  if (has_sound && !encode_sound(w, r, static_cast<std::int64_t>(r.sound.samples.size()), error)) return false;
  // Encoders may hold back packets; the null frame brings them out, which must happen before the
  // trailer.
  if (!encode(w, w.video, w.video_stream, nullptr, error)) return false;
  if (has_sound && !encode(w, w.audio, w.audio_stream, nullptr, error)) return false;
  if (av_write_trailer(w.format) < 0) return fail(error, "cannot finish " + path);
  return true;
}

}  // namespace quor::kit
