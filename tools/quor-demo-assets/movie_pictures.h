#pragma once
// The demo's opening movie: pictures drawn here, frame by frame, over the
// tune quor-demo-sounds synthesised, encoded into a WebM file through the
// kit's movie writer.
#include <filesystem>
#include <string>

namespace demo {

// Writes the movie to `out`, as long as the WAVE file `sound` (1280 x 720,
// 30 pictures a second); false with `error` set on failure.
bool write_opening_movie(const std::filesystem::path& out, const std::filesystem::path& sound, std::string& error);

}  // namespace demo
