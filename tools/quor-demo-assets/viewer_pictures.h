#pragma once
// The demo game's viewer pictures (gallery, scene recollection, music room)
// and the title menu. The rectangles they draw are the ones the demo's
// "_view" rules and click map name (games/demo/scripts/_view.S, _MAP.S).
#include <vector>

#include "window_pictures.h"

namespace demo {

std::vector<NamedPicture> viewer_pictures();

// `picture` scaled down to width x height (box filter); the lit thumbnail
// carries a gold edge.
quor::kit::Image thumbnail(const quor::kit::Image& picture, int width, int height, bool lit);

// The pictures the gallery and the scene view take thumbnails of: thumbnail
// name (after "THM1_"/"THM2_"), the picture it shows, and its size.
struct ThumbnailSource {
  const char* name;
  const char* picture;
  int width, height;
};
const std::vector<ThumbnailSource>& thumbnail_sources();

}  // namespace demo
