// The movie player: a decoder (kit/movie_decoder.h) fed by a worker thread or
// by the caller, a small queue of pictures waiting for their time, the sound
// in the mixer's movie stream, and the clock that picks the picture to show.
#include "kit/movie.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "kit/audio.h"
#include "kit/movie_decoder.h"
#include "kit/platform.h"

namespace quor::kit {
namespace {

// Pictures decoded ahead of the clock. A few are enough to ride out a slow
// picture; a 1280 x 720 picture is 3.6 MB.
constexpr std::size_t kPicturesAhead = 3;
// While the sound runs short the decoder goes on past kPicturesAhead (the
// sound must not starve); beyond this many the oldest waiting picture is
// dropped instead of keeping more. It must span more time than
// kSoundAheadFrames even at 60 pictures a second (400 ms), or pictures that
// are not late yet would be dropped to make room.
constexpr std::size_t kMostPicturesQueued = 24;
// The sound kept in the mixer's ring ahead of what it has played: ten of the
// device's callbacks, and more than a frame of the virtual clock.
constexpr std::int64_t kSoundAheadFrames = kMixRate / 4;
// Decoded sound waiting for room in the ring; the decoder pauses beyond it.
constexpr std::size_t kMostSoundPending = static_cast<std::size_t>(kMixRate) * kMixChannels;
// How often a worker waiting for room looks at the ring again.
constexpr auto kWorkerPoll = std::chrono::milliseconds(5);

}  // namespace

struct MoviePlayer {
  KitAudio* audio = nullptr;
  MovieDecoderPtr decoder;
  int width = 0, height = 0, interval_ms = 40;
  bool threaded = false;
  bool sound_out = false;  // the movie has sound and something mixes it

  // Shared with the worker, under `mutex`.
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<MovieFrame> queue;
  std::vector<Image> spare;
  bool stop = false;
  bool decoder_ended = false;
  bool sound_done = false;  // every sound frame is in the ring
  int dropped = 0;
  int damaged = 0;

  // The producer's own (the worker, or the caller without one).
  std::vector<std::int16_t> pending_sound;

  // The caller's own.
  Image current;
  bool has_current = false;
  std::int64_t current_time_ms = -1;
  int drawn_into = kNoHandle;  // the drawable that holds `current`
  std::int64_t anchor_clock_ms = 0;  // the movie's clock at `anchor_now_ms` of the kit's clock
  std::int64_t anchor_now_ms = 0;
  std::int64_t clock_ms = 0;
  int shown = 0;
  std::int64_t worst_lateness_ms = 0;

  std::thread worker;

  ~MoviePlayer() {
    {
      std::lock_guard lock(mutex);
      stop = true;
    }
    wake.notify_all();
    if (worker.joinable()) worker.join();
    if (sound_out) movie_stream_close(*audio);  // the producer has stopped: the ring can go
  }
};

void MoviePlayerDeleter::operator()(MoviePlayer* p) const { delete p; }

namespace {

std::int64_t sound_in_ring(const MoviePlayer& p) {
  return movie_stream_written_frames(*p.audio) - movie_stream_played_frames(*p.audio);
}

// Moves pending sound into the ring as far as it fits.
void flush_sound(MoviePlayer& p) {
  if (p.pending_sound.empty()) return;
  const int taken = movie_stream_write(*p.audio, p.pending_sound);
  p.pending_sound.erase(p.pending_sound.begin(), p.pending_sound.begin() + static_cast<std::ptrdiff_t>(taken) * kMixChannels);
}

bool sound_short(const MoviePlayer& p) {
  return p.sound_out && p.pending_sound.empty() && sound_in_ring(p) < kSoundAheadFrames;
}

// Under the lock: whether the producer should decode another packet.
bool wants_packet(const MoviePlayer& p) {
  if (p.decoder_ended || p.pending_sound.size() >= kMostSoundPending) return false;
  return p.queue.size() < kPicturesAhead || sound_short(p);
}

// Under the lock: queues the new pictures, dropping the oldest waiting one
// when too many wait (the sound has run short and the clock stands still).
void queue_pictures(MoviePlayer& p, std::vector<MovieFrame>& made) {
  for (MovieFrame& frame : made) {
    if (p.queue.size() >= kMostPicturesQueued) {
      p.spare.push_back(std::move(p.queue.front().image));
      p.queue.pop_front();
      ++p.dropped;
    }
    p.queue.push_back(std::move(frame));
  }
  made.clear();
}

// One packet decoded and its pictures and sound handed on; the caller holds
// no lock.
void produce(MoviePlayer& p, std::vector<Image>& spare) {
  std::vector<MovieFrame> made;
  std::vector<std::int16_t> sound;
  const DecodeStep step = decode_movie_step(*p.decoder, made, sound, spare);
  if (p.sound_out) p.pending_sound.insert(p.pending_sound.end(), sound.begin(), sound.end());
  flush_sound(p);
  std::lock_guard lock(p.mutex);
  queue_pictures(p, made);
  p.damaged = damaged_packets(*p.decoder);
  if (step == DecodeStep::Ended) p.decoder_ended = true;
  p.spare.insert(p.spare.end(), std::make_move_iterator(spare.begin()), std::make_move_iterator(spare.end()));
  spare.clear();
}

void finish_sound_if_done(MoviePlayer& p) {
  if (p.decoder_ended && p.pending_sound.empty()) p.sound_done = true;
}

void worker_loop(MoviePlayer& p) {
  std::vector<Image> spare;
  for (;;) {
    flush_sound(p);
    {
      std::unique_lock lock(p.mutex);
      finish_sound_if_done(p);
      if (p.sound_done) return;  // all decoded and handed over
      p.wake.wait_for(lock, kWorkerPoll, [&] { return p.stop || wants_packet(p); });
      if (p.stop) return;
      if (!wants_packet(p)) continue;  // still waiting: for room in the ring, or for the clock
      if (!p.spare.empty()) {
        spare.push_back(std::move(p.spare.back()));
        p.spare.pop_back();
      }
    }
    produce(p, spare);
  }
}

// Without a worker: decodes until a picture after `clock_ms` waits (or the
// file is over) and the ring holds enough sound for the mixing to come.
void decode_to_clock(MoviePlayer& p, std::int64_t clock_ms) {
  std::vector<Image> spare;
  for (;;) {
    flush_sound(p);
    finish_sound_if_done(p);
    if (p.decoder_ended || p.pending_sound.size() >= kMostSoundPending) return;
    const bool picture_ahead = !p.queue.empty() && p.queue.back().time_ms > clock_ms;
    if (picture_ahead && !sound_short(p)) return;
    if (!p.spare.empty()) {
      spare.push_back(std::move(p.spare.back()));
      p.spare.pop_back();
    }
    produce(p, spare);
  }
}

bool sound_played_out(const MoviePlayer& p) {
  return p.sound_done && sound_in_ring(p) <= 0;
}

// The movie's clock: the sound's position while it plays, the kit's clock
// from where the sound left off (or from the start) otherwise.
std::int64_t movie_clock(MoviePlayer& p, std::int64_t now_ms) {
  if (p.sound_out) {
    bool done = false;
    {
      std::lock_guard lock(p.mutex);
      done = p.sound_done;
    }
    if (!done || sound_in_ring(p) > 0) {
      p.anchor_clock_ms = movie_stream_played_frames(*p.audio) * 1000 / kMixRate;
      p.anchor_now_ms = now_ms;
      return p.anchor_clock_ms;
    }
  }
  return p.anchor_clock_ms + std::max<std::int64_t>(0, now_ms - p.anchor_now_ms);
}

// Takes the latest queued picture due by the clock; the ones it overtakes
// are dropped. True when the picture changed.
bool take_due_picture(MoviePlayer& p, std::int64_t clock_ms) {
  std::lock_guard lock(p.mutex);
  bool taken = false;
  while (!p.queue.empty() && p.queue.front().time_ms <= clock_ms) {
    if (taken) ++p.dropped;
    if (p.has_current) p.spare.push_back(std::move(p.current));
    p.current = std::move(p.queue.front().image);
    p.current_time_ms = p.queue.front().time_ms;
    p.has_current = true;
    p.queue.pop_front();
    taken = true;
  }
  if (taken) p.wake.notify_all();
  return taken;
}

bool movie_over(MoviePlayer& p, std::int64_t clock_ms) {
  {
    std::lock_guard lock(p.mutex);
    if (!p.decoder_ended || !p.queue.empty()) return false;
  }
  if (p.sound_out && !sound_played_out(p)) return false;
  return clock_ms >= p.current_time_ms + p.interval_ms;
}

std::int64_t kit_now(Kit& kit) { return kit.platform ? kit.platform->now_ms() : 0; }

}  // namespace

int open_movie(Kit& kit, const std::string& path, float gain, std::string& error) {
  close_movie(kit);
  MovieDecoderPtr decoder = open_movie_decoder(path, error);
  if (!decoder) return -1;
  if (!kit.audio) kit.audio = std::make_unique<KitAudio>();
  auto p = std::unique_ptr<MoviePlayer, MoviePlayerDeleter>(new MoviePlayer);
  p->audio = kit.audio.get();
  p->width = movie_width(*decoder);
  p->height = movie_height(*decoder);
  p->interval_ms = movie_frame_interval_ms(*decoder);
  p->decoder = std::move(decoder);
  // Sound goes to the mixer only when something mixes it: else nothing
  // would move the sound's clock and the pictures would stand still.
  p->sound_out = movie_has_sound(*p->decoder) && (kit.audio->device != 0 || kit.audio->clocked);
  p->threaded = kit.platform != nullptr && !kit.platform->clocked_audio();
  p->anchor_now_ms = kit_now(kit);
  if (p->sound_out) movie_stream_open(*kit.audio, gain);
  MoviePlayer& player = *p;
  kit.movie = std::move(p);
  if (player.threaded) player.worker = std::thread(worker_loop, std::ref(player));
  return 0;
}

int update_movie(Kit& kit, int drawable) {
  if (!kit.movie) return 0;
  MoviePlayer& p = *kit.movie;
  const std::int64_t clock = movie_clock(p, kit_now(kit));
  p.clock_ms = clock;
  if (!p.threaded) decode_to_clock(p, clock);
  const bool changed = take_due_picture(p, clock);
  if (changed) {
    ++p.shown;
    p.worst_lateness_ms = std::max(p.worst_lateness_ms, clock - p.current_time_ms);
  }
  // A drawable made again (after a device loss) gets the picture too.
  if (p.has_current && (changed || drawable != p.drawn_into)) {
    update_drawable(kit, drawable, p.current);
    p.drawn_into = drawable;
  }
  return movie_over(p, clock) ? 0 : 1;
}

void close_movie(Kit& kit) { kit.movie.reset(); }

bool movie_open(const Kit& kit) { return kit.movie != nullptr; }

bool movie_size(const Kit& kit, int& width, int& height) {
  if (!kit.movie) return false;
  width = kit.movie->width;
  height = kit.movie->height;
  return true;
}

MovieStats movie_stats(const Kit& kit) {
  MovieStats stats;
  if (!kit.movie) return stats;
  MoviePlayer& p = *kit.movie;
  std::lock_guard lock(p.mutex);
  stats.shown = p.shown;
  stats.dropped = p.dropped;
  stats.worst_lateness_ms = p.worst_lateness_ms;
  stats.damaged_packets = p.damaged;
  stats.clock_ms = p.clock_ms;
  return stats;
}

}  // namespace quor::kit
