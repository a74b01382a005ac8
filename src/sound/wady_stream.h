#pragma once
// The music player for WADY entries of the music archive: reads the entry
// from the archive file one second at a time, decodes it and feeds the kit's
// streaming channel, wrapping back to the loop point with the loop
// predictors. The kit's ring holds four seconds and is topped up whenever a
// second is free, so the music never breaks while the main thread stalls for
// less than about three seconds.
//
// Open points settled here:
//  - Streams the ring cannot hold at 44.1 kHz stereo (more codes per second),
//    whose data runs past their archive entry, or whose loop section is
//    empty are refused: no music, the call returns -1.
//  - Streams shorter than the ring and loop sections shorter than a second
//    play correctly: a refill wraps as often as it needs to.
//  - A loop offset inside a stereo frame is taken back to the frame's start,
//    and a data size that ends inside a frame drops that partial frame, so
//    left and right never swap.
//  - Without an audio device the stream runs silently: the ring fills once
//    and then waits.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "kit/audio.h"
#include "sound/wady.h"

namespace quor {

enum class WadyStreamState { Stopped, Playing, Paused };

struct WadyStream {
  bool active = false;  // from a good start until stopped
  WadyStreamState state = WadyStreamState::Stopped;
  std::ifstream file;   // the archive, open while a stream plays
  WadyHeader header;
  std::uint64_t data_start = 0;     // archive offsets: first code,
  std::uint64_t end_of_data = 0;    // one past the last whole frame,
  std::uint64_t loop_point = 0;     // the first code of the loop section,
  std::uint64_t read_position = 0;  // the next code to read
  WadyPredictors predictors;
  bool looped = false;     // wrapped at least once
  int fade_progress = 0;   // 0: no fade; else 1-1000 and growing by `fade_step` each frame
  int fade_step = 0;
  std::vector<std::uint8_t> codes;   // one second of codes
  std::vector<std::uint8_t> loop_codes;  // the loop section when shorter than a second
  std::vector<std::int16_t> samples;  // one second of samples
};

// Starts the entry at `offset` (its header) of `entry_size` bytes in the
// archive file; a stream still playing is stopped first. With `plays_once`
// (music that must not repeat) everything after the first wrap is silence.
// 0 ok; -1 when the file cannot be read or the stream is refused (see above).
int start_wady_stream(WadyStream&, kit::KitAudio&, const std::string& archive_path,
                      std::uint64_t offset, std::uint64_t entry_size, bool plays_once);

// Once per frame: advances a fade (stopping the stream when it completes)
// and tops up the kit's ring one second at a time.
void feed_wady_stream(WadyStream&, kit::KitAudio&, bool plays_once);

void stop_wady_stream(WadyStream&, kit::KitAudio&);
void pause_wady_stream(WadyStream&, kit::KitAudio&);
void resume_wady_stream(WadyStream&, kit::KitAudio&);

// Fades out over 1000 / step frames and then stops; a step above 1000 stops
// on the next frame.
void fade_out_wady_stream(WadyStream&, int step);

// The stream's level in hundredths of a decibel (0 full, -10000 silent) from
// the master and music volumes (0-255) and the fade; `silenced` (window not
// active, panic picture) gives -9999.
int wady_stream_level(const WadyStream&, int master_volume, int music_volume, bool silenced);
// A level in hundredths of a decibel as a linear gain.
float gain_from_level(int hundredths_db);
// Applies the level to the kit's stream.
void set_wady_stream_volume(WadyStream&, kit::KitAudio&, int master_volume, int music_volume,
                            bool silenced);

}  // namespace quor
