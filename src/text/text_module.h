#pragma once
// Plugging the text module into the engine: the script commands of the
// message window (WIN_OPEN, WIN_CLOSE, CLS, FACE, SPECIAL), the services the
// interpreter asks of it (typing, speakers, message lines, choices), and the
// scene with its window and choices as one picture.
#include <cstdint>
#include <span>
#include <vector>

namespace quor {

struct Engine;

// Registers the commands and sets the text module's services.
void start_text(Engine&);

// The scene as a memory image for a save thumbnail: the click map in a
// click-map choice, else the scene layers with the message window, name
// plate, face and choices. The image is kept as the scene image (the
// previous one is deleted) and its handle returned.
int compose_scene_image(Engine&);
// The same scene at the points (columns[l], rows[k]) only, at k *
// columns.size() + l: exactly those pixels of compose_scene_image, for the
// cost of blending a thumbnail's worth of points. The points lie inside the
// screen. Empty when the screen is too large for an image.
std::vector<std::uint32_t> compose_scene_points(Engine&, std::span<const int> rows, std::span<const int> columns);

}  // namespace quor
