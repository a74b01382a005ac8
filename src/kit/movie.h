#pragma once
// The movie player: one movie at a time, its pictures shown through a
// drawable the engine draws, its sound mixed as one more stream.
//
// Time: the sound leads. While the movie's sound plays, the movie's clock is
// how much of it the mixer has used; a movie without sound (or past the end
// of its sound, or with no sound output) runs by the kit's clock. Each
// `update_movie` shows the latest picture due by that clock; pictures that
// fell due and were overtaken before they could be shown are dropped, the
// sound never is.
//
// Threads: with a real clock the file is decoded on a worker thread of its
// own into a small queue of converted pictures (and the sound into the mixer's
// ring), so a slow decode never holds a frame. With a virtual clock (headless)
// there is no worker: `update_movie` decodes on the caller's thread just as
// far as the clock needs, so the same picture shows at the same frame number
// on every run and every machine.
#include <cstdint>
#include <string>

#include "kit/kit.h"

namespace quor::kit {

// Opens the movie at `path` (a file name as the file system has it) and
// starts it, its sound at `gain` (0..1); a movie already open is closed
// first. 0 ok; -1 with `error` set when the file is missing, not a movie of a
// known kind, or has no picture that can be decoded.
int open_movie(Kit&, const std::string& path, float gain, std::string& error);
// Moves the movie on to the clock and copies the picture due now into
// `drawable` (one of the movie's size, see `movie_size`) when it changed.
// 1 while the movie plays; 0 once its last picture has shown its time and its
// sound has played out, or when none is open.
int update_movie(Kit&, int drawable);
// Stops the movie and its sound at once; nothing happens without one.
void close_movie(Kit&);
bool movie_open(const Kit&);
bool movie_size(const Kit&, int& width, int& height);

// What the movie did so far: pictures shown and dropped, how late the
// latest-shown picture was at worst (milliseconds of the movie's clock past
// its time, as seen by `update_movie`), damaged packets skipped, the clock.
struct MovieStats {
  int shown = 0;
  int dropped = 0;
  std::int64_t worst_lateness_ms = 0;
  int damaged_packets = 0;
  std::int64_t clock_ms = 0;
};
MovieStats movie_stats(const Kit&);

}  // namespace quor::kit
