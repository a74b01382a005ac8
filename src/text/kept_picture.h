#pragma once
// Pictures a screen keeps for as long as it shows them: the memory image and
// the drawable made from it (KeptPicture in text_state.h), so that the
// drawable can be made again after every drawable was lost.
#include <string_view>

#include "text/text_state.h"

namespace quor {

struct Engine;

// Deletes both and empties the record.
void free_picture(Engine&, KeptPicture&);
// Takes ownership of a memory image (freeing what was kept) and makes its
// drawable; an invalid handle leaves the record empty.
void keep_image(Engine&, KeptPicture&, int image);
// keep_image of a picture loaded by name, bypassing the graphic cache.
void load_picture_into(Engine&, KeptPicture&, std::string_view name);
// Makes the drawable again from the memory image, deleting the old one.
void remake_drawable(Engine&, KeptPicture&);

}  // namespace quor
