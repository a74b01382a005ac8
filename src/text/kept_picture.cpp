/*
 * Keeps a memory image together with the drawable made from it, and frees, replaces or remakes
 * them through one record.
 */
#include "text/kept_picture.h"

#include "core/engine.h"
#include "graphics/cache.h"

namespace quor {

void free_picture(Engine& e, KeptPicture& p) {
  kit::delete_drawable(e.kit, p.drawable);
  kit::delete_image(e.kit.images, p.image);
  p = KeptPicture{};
}

// `image` must not be the one already kept: that is deleted before the new handle is looked up.
void keep_image(Engine& e, KeptPicture& p, int image) {
  free_picture(e, p);
  const kit::Image* found = kit::find_image(e.kit.images, image);
  if (found == nullptr) return;
  p.image = image;
  p.width = found->width;
  p.height = found->height;
  p.drawable = kit::make_drawable(e.kit, image);
}

void load_picture_into(Engine& e, KeptPicture& p, std::string_view name) {
  keep_image(e, p, load_uncached_picture(e, name));
}

void remake_drawable(Engine& e, KeptPicture& p) {
  kit::delete_drawable(e.kit, p.drawable);
  p.drawable = kit::make_drawable(e.kit, p.image);
}

}  // namespace quor
