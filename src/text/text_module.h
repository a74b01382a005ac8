#pragma once
// Plugging the text module into the engine: the script commands of the
// message window (WIN_OPEN, WIN_CLOSE, CLS, FACE, SPECIAL), the services the
// interpreter asks of it (typing, speakers, message lines, choices), and the
// scene with its window and choices as one picture.
namespace quor {

struct Engine;

// Registers the commands and sets the text module's services.
void start_text(Engine&);

// The scene as a memory image for a save thumbnail: the click map in a
// click-map choice, else the scene layers with the message window, name
// plate, face and choices. The image is kept as the scene image (the
// previous one is deleted) and its handle returned.
int compose_scene_image(Engine&);

}  // namespace quor
