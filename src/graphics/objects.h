#pragma once
// Objects: up to 32 free pictures at any position with their own opacity,
// drawn below the sprites (pass 1) or above the message window (pass 2).
// Object n is the six system variables from S200 + 6n: pass * 256 + picture
// number, x, y, opacity and two values not used for drawing. Pictures are
// loaded by name into a numbered list (1-31). Animation records (S400 + 20n:
// state, x, y) are kept for the scripts and drawn by nothing.
#include <span>
#include <string_view>

#include "graphics/graphics_state.h"

namespace quor {

enum class ObjectMode { Off = 0, On = 1, Map = 2, Only = 3, Clear = 255 };

// OBJECT: sets the object layer mode (S199); Clear releases every picture and
// empties the object records.
void set_object_mode(Engine&, ObjectMode);
// OBJ_LOAD: 0 ok; -1 when the object number is out of range or a 32nd
// distinct picture is asked for (reported, nothing changes).
int load_object(Engine&, int object, std::string_view name, int pass);
// OBJ_SET n, OFF / ON / PRI.
void set_object_pass(Engine&, int object, int pass);
// OBJ_SET n, x, y.
void set_object_position(Engine&, int object, int x, int y);
// OBJ n, v1 .. vk: fields 1 .. k (k at most 5).
void set_object_fields(Engine&, int object, std::span<const int> values);
// OBJ_DEL: removes a picture from the list; objects showing it vanish and
// later pictures move down one number.
void delete_object_picture(Engine&, std::string_view name);
// OBJ_ANIM n, OFF / ON / PRI and OBJ_ANIM n, x, y.
void set_animation_state(Engine&, int record, int state);
void set_animation_position(Engine&, int record, int x, int y);

// Draws the objects of `pass` at the screen offset plus (offset_x, offset_y),
// as the object layer mode allows in the current scene mode.
void draw_objects(Engine&, int pass, int offset_x = 0, int offset_y = 0);
// Makes the drawables of the picture list, and of a playing movie, again
// (after they were lost).
void rebuild_object_drawables(Engine&);

// ANIM: stops the voice and the sound effect, works out the movie's path and
// volume and plays the movie: its pictures in the movie drawable (which the
// composer shows stretched over the screen), its sound as the kit's movie
// stream at the movie volume, the story held (blocking visual state 1) until
// it ends or a click stops it. `movie_folder` is the game's movie folder. A
// missing or unplayable file is reported and ends the command as if the
// movie had finished.
void start_movie(Engine&, std::string_view name, std::string_view movie_folder);
// Once a frame while the movie drawable exists: moves the movie on to the
// clock. False once it has ended (it is then stopped).
bool movie_frame(Engine&);
// Stops the movie and its sound, deletes its drawable and lets the story on.
void stop_movie(Engine&);

}  // namespace quor
