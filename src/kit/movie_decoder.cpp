// Movie files through the system's multimedia libraries: the container read
// through our own reader, the video decoded and converted to 32-bit pictures,
// the sound decoded and resampled to the mixer's format.
#include "kit/movie_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdio>
#include <limits>

#include "kit/audio.h"

namespace quor::kit {

namespace {

constexpr int kReadBufferBytes = 64 * 1024;
// 40 ms is 25 pictures a second, used when the stream gives no usable rate.
constexpr int kDefaultIntervalMs = 40;
constexpr std::int64_t kLatestFrameMs = 24LL * 60 * 60 * 1000;  // a day: later stamps are nonsense

// Where the container's bytes come from: an open file or bytes in memory.
struct Reader {
  // When set, reads and seeks go to this file, which the decoder closes; null selects `bytes`.
  std::FILE* file = nullptr;
  // Borrowed, not copied: the memory must outlive the decoder.
  std::span<const std::uint8_t> bytes;
  // Kept up to date for both sources, since relative seeks are worked out from it.
  std::int64_t position = 0;
  std::int64_t size = 0;
};

// Read callback for the container library; `opaque` is the Reader registered in open_reader. The
// end is reported as AVERROR_EOF, not as a count of 0.
int read_bytes(void* opaque, std::uint8_t* buffer, int wanted) {
  Reader& r = *static_cast<Reader*>(opaque);
  if (wanted <= 0) return AVERROR_EOF;
  std::size_t got = 0;
  if (r.file != nullptr) {
    got = std::fread(buffer, 1, static_cast<std::size_t>(wanted), r.file);
  } else {
    const std::int64_t left = r.size - r.position;
    // With size 100 and position 90, a request for 64 copies 10 bytes; the next one finds 0 left
    // and reports the end.
    got = static_cast<std::size_t>(std::clamp<std::int64_t>(left, 0, wanted));
    std::copy_n(r.bytes.data() + r.position, got, buffer);
  }
  r.position += static_cast<std::int64_t>(got);
  return got == 0 ? AVERROR_EOF : static_cast<int>(got);
}

std::int64_t seek_bytes(void* opaque, std::int64_t offset, int whence) {
  Reader& r = *static_cast<Reader*>(opaque);
  // AVSEEK_FORCE is a flag that may be combined with the mode, so it is masked off before the
  // comparisons.
  whence &= ~AVSEEK_FORCE;
  // A size query only: the position stays where it is.
  if (whence == AVSEEK_SIZE) return r.size;
  std::int64_t target = 0;
  if (whence == SEEK_SET)
    target = offset;
  else if (whence == SEEK_CUR)
    target = r.position + offset;
  else if (whence == SEEK_END)
    target = r.size + offset;
  else
    return -1;
  // Seeking exactly to the end is allowed; the next read then reports the end.
  if (target < 0 || target > r.size) return -1;
  // The file moves before `position` is updated, so a failed seek leaves the recorded position as
  // it was.
  if (r.file != nullptr && fseeko(r.file, static_cast<off_t>(target), SEEK_SET) != 0) return -1;
  r.position = target;
  return target;
}

// A container that names another file or address (a playlist, a reference
// movie) does not get to open it.
int refuse_second_file(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
  return AVERROR(EPERM);
}

void quiet_library() {
  // The log level is global to the process; the static initialiser sets it once even if several
  // threads open movies.
  [[maybe_unused]] static const bool quiet = [] {
    av_log_set_level(AV_LOG_QUIET);  // damaged files are counted and reported by the player, once
    return true;
  }();
}

}  // namespace

// Owns everything one open movie needs. The library keeps the address of `reader`, so the object
// is never copied or moved, only the pointer to it. Members start out null and the destructor
// accepts that, so opening can give up at any step.
struct MovieDecoder {
  Reader reader;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  int video_stream = -1, audio_stream = -1;
  SwsContext* scaler = nullptr;
  SwrContext* resampler = nullptr;
  // The input format the resampler was built for; prepare_resampler compares each sound frame with
  // it.
  int resampler_rate = 0, resampler_format = -1, resampler_channels = 0;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int width = 0, height = 0;
  int interval_ms = kDefaultIntervalMs;
  std::int64_t start_stamp = 0;  // the video stream's first stamp, in its time base
  // -1 until the first picture has been stamped.
  std::int64_t last_time_ms = -1;
  // Counts failed packets as well as pictures and sound frames that could not be converted.
  int damaged = 0;
  bool ended = false;

  MovieDecoder() = default;
  MovieDecoder(const MovieDecoder&) = delete;
  MovieDecoder& operator=(const MovieDecoder&) = delete;
  ~MovieDecoder() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    swr_free(&resampler);
    sws_freeContext(scaler);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    avformat_close_input(&format);  // a custom reader stays ours to free
    // The library may have replaced the buffer given to it at opening, so the one the context
    // holds now is freed. Freeing the context does not free its buffer, and the container must be
    // closed before either goes.
    if (io != nullptr) av_freep(&io->buffer);
    avio_context_free(&io);
    if (reader.file != nullptr) std::fclose(reader.file);
  }
};

void MovieDecoderDeleter::operator()(MovieDecoder* d) const { delete d; }

namespace {

// Returns an opened decoder the caller owns, or null when the codec is unknown or will not start.
AVCodecContext* open_codec(const AVStream* stream) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (codec == nullptr) return nullptr;
  AVCodecContext* context = avcodec_alloc_context3(codec);
  if (context == nullptr) return nullptr;
  context->thread_count = 1;  // one worker per movie; the machine's other cores are the game's
  if (avcodec_parameters_to_context(context, stream->codecpar) < 0 || avcodec_open2(context, codec, nullptr) < 0) {
    avcodec_free_context(&context);
    return nullptr;
  }
  return context;
}

int interval_of(const AVStream* stream) {
  const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) return kDefaultIntervalMs;
  // The time of one picture is the inverse of the rate: 30000/1001 gives 1000 * 1001 / 30000 =
  // 33.4, rounded to 33 ms.
  const std::int64_t ms = av_rescale(1000, rate.den, rate.num);
  // A rate of 5000 rounds to 0 ms and one of 1/2 gives 2000 ms; both fall back to the default.
  return ms >= 1 && ms <= 1000 ? static_cast<int>(ms) : kDefaultIntervalMs;
}

MovieDecoderPtr fail(std::string& error, std::string message) {
  error = std::move(message);
  return nullptr;
}

// Shared second half of both open functions. It takes the decoder over, so each early return
// through `fail` also destroys `d` and what it has gathered so far.
MovieDecoderPtr open_reader(MovieDecoderPtr d, std::string& error) {
  quiet_library();
  // Must come from the library's own allocator, because the library may reallocate or free it.
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kReadBufferBytes));
  if (buffer == nullptr) return fail(error, "out of memory");
  d->io = avio_alloc_context(buffer, kReadBufferBytes, 0, &d->reader, read_bytes, nullptr, seek_bytes);
  if (d->io == nullptr) {
    // No context took the buffer over, so the destructor would not find it.
    av_free(buffer);
    return fail(error, "out of memory");
  }
  d->format = avformat_alloc_context();
  if (d->format == nullptr) return fail(error, "out of memory");
  // The reader has to be in place before avformat_open_input, which gets no file name and reads
  // through `pb` alone.
  d->format->pb = d->io;
  d->format->flags |= AVFMT_FLAG_CUSTOM_IO;
  d->format->io_open = refuse_second_file;
  AVDictionary* options = nullptr;
  // Restricts probing to the containers listed in kMovieContainers; other formats fail to open.
  av_dict_set(&options, "format_whitelist", kMovieContainers, 0);
  const int opened = avformat_open_input(&d->format, nullptr, nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) return fail(error, "not a movie of a known kind");  // (the context is freed)
  if (avformat_find_stream_info(d->format, nullptr) < 0) return fail(error, "damaged movie");

  d->video_stream = av_find_best_stream(d->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (d->video_stream < 0) return fail(error, "no video in the movie");
  const AVStream* video = d->format->streams[d->video_stream];
  d->video = open_codec(video);
  if (d->video == nullptr) return fail(error, "the movie's video cannot be decoded");
  // This size is fixed for the whole movie: convert_picture scales later frames to it.
  d->width = d->video->width;
  d->height = d->video->height;
  if (d->width < 1 || d->height < 1 || d->width > kMaxMovieSide || d->height > kMaxMovieSide)
    return fail(error, "movie picture of " + std::to_string(d->width) + "x" + std::to_string(d->height) +
                           " is outside 1x1-" + std::to_string(kMaxMovieSide) + "x" + std::to_string(kMaxMovieSide));
  d->interval_ms = interval_of(video);
  d->start_stamp = video->start_time != AV_NOPTS_VALUE ? video->start_time : 0;

  // Sound is optional: a movie whose sound cannot be decoded plays silently.
  d->audio_stream = av_find_best_stream(d->format, AVMEDIA_TYPE_AUDIO, -1, d->video_stream, nullptr, 0);
  if (d->audio_stream >= 0) d->audio = open_codec(d->format->streams[d->audio_stream]);
  // With -1 no packet matches the sound stream, so decode_movie_step drops its packets.
  if (d->audio == nullptr) d->audio_stream = -1;

  d->packet = av_packet_alloc();
  d->frame = av_frame_alloc();
  if (d->packet == nullptr || d->frame == nullptr) return fail(error, "out of memory");
  return d;
}

// Reuses the pixel memory of a spare image when there is one. Old pixels may remain in it, so the
// caller must overwrite the whole picture.
Image take_image(std::vector<Image>& spare, int width, int height) {
  Image image;
  if (!spare.empty()) {
    image = std::move(spare.back());
    spare.pop_back();
  }
  image.width = width;
  image.height = height;
  image.has_alpha = false;
  image.indexed = false;
  image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  return image;
}

std::int64_t frame_time_ms(MovieDecoder& d, const AVFrame& frame) {
  const std::int64_t stamp = frame.best_effort_timestamp;
  // Used when the frame has no stamp: one interval after the last picture, so 80 ms is followed by
  // 120 ms at 40 ms a picture; the first gets 0.
  std::int64_t ms = d.last_time_ms < 0 ? 0 : d.last_time_ms + d.interval_ms;
  if (stamp != AV_NOPTS_VALUE) {
    const AVRational base = d.format->streams[d.video_stream]->time_base;
    // With a time base of 1/90000 and a first stamp of 9000, stamp 12600 is 3600 ticks in, or 40
    // ms.
    ms = av_rescale_q(stamp - d.start_stamp, base, AVRational{1, 1000});
  }
  // Pictures show in the order they come: a stamp running backwards (or a
  // nonsense one) does not reorder them.
  ms = std::clamp<std::int64_t>(ms, std::max<std::int64_t>(d.last_time_ms, 0), kLatestFrameMs);
  // Stored after clamping, so it is a valid lower bound for the next picture.
  d.last_time_ms = ms;
  return ms;
}

// Every picture is scaled to the size the movie opened with, so a stream
// that changes its size midway still fills the same image.
void convert_picture(MovieDecoder& d, std::vector<MovieFrame>& frames, std::vector<Image>& spare) {
  const AVFrame& f = *d.frame;
  // Checked for each frame, since the stream can change its size after opening.
  if (f.width < 1 || f.height < 1 || f.width > kMaxMovieSide || f.height > kMaxMovieSide) {
    ++d.damaged;
    return;
  }
  // Returns the same scaler while size and pixel format stay the same, and replaces it when they
  // change.
  d.scaler = sws_getCachedContext(d.scaler, f.width, f.height, static_cast<AVPixelFormat>(f.format), d.width,
                                  d.height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (d.scaler == nullptr) {
    ++d.damaged;
    return;
  }
  MovieFrame out;
  out.image = take_image(spare, d.width, d.height);
  std::uint8_t* planes[4] = {reinterpret_cast<std::uint8_t*>(out.image.pixels.data()), nullptr, nullptr, nullptr};
  // Rows are packed without padding, four bytes a pixel: 5120 bytes for a width of 1280.
  const int strides[4] = {d.width * 4, 0, 0, 0};
  if (sws_scale(d.scaler, f.data, f.linesize, 0, f.height, planes, strides) != d.height) {
    ++d.damaged;
    // The image goes back to the spares so that its memory is not lost to the next picture.
    spare.push_back(std::move(out.image));
    return;
  }
  // Stamped only after a successful conversion, so a failed picture does not move last_time_ms on.
  out.time_ms = frame_time_ms(d, f);
  frames.push_back(std::move(out));
}

bool prepare_resampler(MovieDecoder& d, const AVFrame& f) {
  const int channels = f.ch_layout.nb_channels;
  if (f.sample_rate < 1000 || f.sample_rate > 768000 || channels < 1 || channels > 64) return false;
  if (d.resampler != nullptr && d.resampler_rate == f.sample_rate && d.resampler_format == f.format &&
      d.resampler_channels == channels) {
    return true;
  }
  // Freed first, so a failure below leaves it null and the next sound frame tries again.
  swr_free(&d.resampler);
  AVChannelLayout in{};
  if (f.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
    av_channel_layout_default(&in, channels);
  else if (av_channel_layout_copy(&in, &f.ch_layout) < 0)
    return false;
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  const int made = swr_alloc_set_opts2(&d.resampler, &stereo, AV_SAMPLE_FMT_S16, kMixRate, &in,
                                       static_cast<AVSampleFormat>(f.format), f.sample_rate, 0, nullptr);
  av_channel_layout_uninit(&in);
  if (made < 0 || swr_init(d.resampler) < 0) {
    swr_free(&d.resampler);
    return false;
  }
  d.resampler_rate = f.sample_rate;
  d.resampler_format = f.format;
  d.resampler_channels = channels;
  return true;
}

void convert_sound(MovieDecoder& d, std::vector<std::int16_t>& sound) {
  const AVFrame& f = *d.frame;
  if (f.nb_samples <= 0) return;
  if (!prepare_resampler(d, f)) {
    ++d.damaged;
    return;
  }
  // An upper bound that includes samples the resampler still holds from earlier frames.
  const int room = swr_get_out_samples(d.resampler, f.nb_samples);
  if (room <= 0) return;
  const std::size_t old_size = sound.size();
  sound.resize(old_size + static_cast<std::size_t>(room) * kMixChannels);
  auto* out = reinterpret_cast<std::uint8_t*>(sound.data() + old_size);
  const int made = swr_convert(d.resampler, &out, room, const_cast<const std::uint8_t**>(f.extended_data), f.nb_samples);
  // Trims the guess to what was made: room for 1100 frames and 1024 made keeps 1024 * kMixChannels
  // samples. An error keeps none, and earlier sound is untouched.
  sound.resize(old_size + static_cast<std::size_t>(std::max(made, 0)) * kMixChannels);
  if (made < 0) ++d.damaged;
}

// Hands `packet` (null: the end) to a decoder and takes every frame it gives.
void decode_packet(MovieDecoder& d, AVCodecContext* codec, const AVPacket* packet, std::vector<MovieFrame>& frames,
                   std::vector<std::int16_t>& sound, std::vector<Image>& spare) {
  // A null packet starts draining: the decoder then gives up the frames it was holding back.
  const int sent = avcodec_send_packet(codec, packet);
  if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_EOF) ++d.damaged;
  for (;;) {
    const int got = avcodec_receive_frame(codec, d.frame);
    // EAGAIN means it needs another packet, EOF that it is drained; neither is damage.
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
    if (got < 0) {
      ++d.damaged;
      return;
    }
    if (codec == d.video)
      convert_picture(d, frames, spare);
    else
      convert_sound(d, sound);
    av_frame_unref(d.frame);
  }
}

}  // namespace

MovieDecoderPtr open_movie_decoder(const std::string& path, std::string& error) {
  MovieDecoderPtr d(new MovieDecoder);
  d->reader.file = std::fopen(path.c_str(), "rb");
  if (d->reader.file == nullptr) return fail(error, "cannot open " + path);
  if (fseeko(d->reader.file, 0, SEEK_END) != 0) return fail(error, "cannot read " + path);
  // The size is needed up front: seek_bytes answers size queries and seeks from the end with it.
  d->reader.size = ftello(d->reader.file);
  if (d->reader.size <= 0 || fseeko(d->reader.file, 0, SEEK_SET) != 0) return fail(error, "cannot read " + path);
  return open_reader(std::move(d), error);
}

MovieDecoderPtr open_movie_decoder(std::span<const std::uint8_t> bytes, std::string& error) {
  MovieDecoderPtr d(new MovieDecoder);
  d->reader.bytes = bytes;
  d->reader.size = static_cast<std::int64_t>(bytes.size());
  return open_reader(std::move(d), error);
}

int movie_width(const MovieDecoder& d) { return d.width; }
int movie_height(const MovieDecoder& d) { return d.height; }
bool movie_has_sound(const MovieDecoder& d) { return d.audio != nullptr; }
int movie_frame_interval_ms(const MovieDecoder& d) { return d.interval_ms; }
int damaged_packets(const MovieDecoder& d) { return d.damaged; }

// Reads one packet and appends what it yields, which may be nothing or several pictures. Packets
// of other streams yield nothing but still count as a step, so callers loop until they have
// enough.
DecodeStep decode_movie_step(MovieDecoder& d, std::vector<MovieFrame>& frames, std::vector<std::int16_t>& sound,
                             std::vector<Image>& spare) {
  // The decoders are drained once; later calls add nothing.
  if (d.ended) return DecodeStep::Ended;
  if (av_read_frame(d.format, d.packet) < 0) {
    // The end of the file, or data the container cannot go on from: what
    // the decoders still hold comes out, and the movie is over.
    decode_packet(d, d.video, nullptr, frames, sound, spare);
    if (d.audio != nullptr) decode_packet(d, d.audio, nullptr, frames, sound, spare);
    d.ended = true;
    return DecodeStep::Ended;
  }
  if (d.packet->stream_index == d.video_stream)
    decode_packet(d, d.video, d.packet, frames, sound, spare);
  else if (d.packet->stream_index == d.audio_stream)
    decode_packet(d, d.audio, d.packet, frames, sound, spare);
  // Releases the packet's data before the next read reuses the packet.
  av_packet_unref(d.packet);
  return DecodeStep::More;
}

}  // namespace quor::kit
