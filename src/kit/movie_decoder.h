#pragma once
// Movie files taken apart and decoded, one packet at a time, with no thread
// and no clock of its own: the movie player (kit/movie.h) decides when to ask
// for more. Pictures come out as the kit's 32-bit images at the movie's size,
// sound as 16-bit stereo at the mixer's rate, so neither needs converting
// again on its way to the screen or the mixer.
//
// A movie file is outside data: it is read only through the decoder's own
// reader (no network or other protocol, no second file a playlist names),
// only the containers in `kMovieContainers` are tried, pictures larger than
// kMaxMovieSide are refused, and a damaged packet is skipped rather than
// trusted. The library behind it stays private to the kit.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "kit/image.h"

namespace quor::kit {

constexpr int kMaxMovieSide = 4096;
// The containers a movie may come in.
constexpr const char* kMovieContainers = "matroska,webm,ogg,mov,mp4,m4a,3gp,3g2,mj2,avi,mpeg,mpegts";

// One decoded picture and when it is due, in milliseconds from the movie's start.
struct MovieFrame {
  Image image;
  std::int64_t time_ms = 0;
};

struct MovieDecoder;
struct MovieDecoderDeleter {
  void operator()(MovieDecoder*) const;
};
using MovieDecoderPtr = std::unique_ptr<MovieDecoder, MovieDecoderDeleter>;

// Opens a movie: null with `error` set when the file cannot be read, is no
// movie of a known container, has no video the library decodes, or has a
// picture of a size refused above. The memory form reads `bytes` in place:
// they must outlive the decoder.
MovieDecoderPtr open_movie_decoder(const std::string& path, std::string& error);
MovieDecoderPtr open_movie_decoder(std::span<const std::uint8_t> bytes, std::string& error);

int movie_width(const MovieDecoder&);
int movie_height(const MovieDecoder&);
bool movie_has_sound(const MovieDecoder&);
// The time between two pictures as the file states it (40 ms when it does
// not say or says something absurd); the last picture shows this long.
int movie_frame_interval_ms(const MovieDecoder&);

enum class DecodeStep {
  More,   // a packet was read (it may have made no picture or sound yet)
  Ended,  // the file is exhausted and the decoders drained
};
// Reads one packet and decodes it, appending what it made: pictures to
// `frames` (taking images from `spare` when it has some, so that picture
// memory is used again), sound to `sound` (interleaved stereo at kMixRate).
// Once it returned Ended it keeps returning Ended. A damaged packet is
// skipped and counted in `damaged_packets`; a reader failure ends the movie.
DecodeStep decode_movie_step(MovieDecoder&, std::vector<MovieFrame>& frames, std::vector<std::int16_t>& sound,
                             std::vector<Image>& spare);
int damaged_packets(const MovieDecoder&);

}  // namespace quor::kit
