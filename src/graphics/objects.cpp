/*
 * Keeps the pictures placed on the screen as objects, and plays a movie. An object is a record in
 * the system variables whose first field packs a drawing pass and a picture number counted from 1,
 * with 0 for no object. That number indexes two lists kept in step, names and drawables, so
 * removing a picture renumbers the records. A movie goes from start_movie through repeated
 * movie_frame calls to stop_movie, which releases it.
 */
#include "graphics/objects.h"

#include <algorithm>
#include <string>

#include "core/engine.h"
#include "graphics/cache.h"
#include "sound/sound.h"
#include "kit/files.h"
#include "kit/movie.h"
#include "kit/sjis.h"

namespace quor {
namespace {

constexpr int kMaxMovieVolume = 10000;  // the movie volume's full scale

bool valid_object(int n) { return n >= 0 && n < kObjectCount; }

int& object_field(Engine& e, int n, int field) {
  return system_variable(e.vars, kObjectRecordBase + kObjectRecordSize * n + field);
}

// Animation records have no fixed count: a number is accepted while its third field, the last one
// used here, lies at or below kCodeS + 999.
bool valid_animation(int n) {
  return n >= 0 && kAnimationRecordBase + kAnimationRecordSize * n + 2 <= kCodeS + 999;
}

int& animation_field(Engine& e, int n, int field) {
  return system_variable(e.vars, kAnimationRecordBase + kAnimationRecordSize * n + field);
}

// The comparison is exact, so callers upper-case the name first, as was done for the stored ones.
int find_picture(const ObjectLayer& o, std::string_view name) {
  auto it = std::find(o.pictures.begin(), o.pictures.end(), name);
  return it == o.pictures.end() ? -1 : static_cast<int>(it - o.pictures.begin());
}

// The empty name is no picture (loading it would empty the graphic cache).
int make_picture_drawable(Engine& e, const std::string& name) {
  return name.empty() ? kit::kNoHandle : kit::make_drawable(e.kit, load_graphic(e, name));
}

void release_pictures(Engine& e) {
  for (int drawable : e.objects.drawables) kit::delete_drawable(e.kit, drawable);
  e.objects.drawables.clear();
  e.objects.pictures.clear();
}

// Whether the object layer shows in the current scene.
bool objects_shown(const Engine& e) {
  int mode = system_variable(e.vars, kObjectModeVariable);
  int scene = e.state.scene_mode;
  switch (mode) {
    case 0: return false;
    case 1: return scene == kSceneStory || scene == kSceneChoice;
    case 2: return scene == kSceneClickMap || scene == 4;
    default: return true;
  }
}

}  // namespace

void set_object_mode(Engine& e, ObjectMode mode) {
  if (mode == ObjectMode::Clear) {
    release_pictures(e);
    for (int n = 0; n < kObjectCount; ++n) {
      for (int f = 0; f < kObjectRecordSize; ++f) object_field(e, n, f) = 0;
    }
    system_variable(e.vars, kObjectModeVariable) = 0;
    return;
  }
  system_variable(e.vars, kObjectModeVariable) = static_cast<int>(mode);
}

int load_object(Engine& e, int object, std::string_view given, int pass) {
  if (!valid_object(object)) return -1;
  ObjectLayer& o = e.objects;
  std::string name = kit::sjis_upper(given);
  int index = find_picture(o, name);
  if (index < 0) {
    if (static_cast<int>(o.pictures.size()) >= kObjectPictures) {
      kit::report(e.kit.reporter, "OBJ_LOAD:" + name + kit::sjis(" 画像が多すぎる"));
      return -1;
    }
    o.pictures.push_back(name);
    o.drawables.push_back(make_picture_drawable(e, name));
    index = static_cast<int>(o.pictures.size()) - 1;
  }
  // Pass 2 and index 4 give 517; draw_objects gets back 517 >> 8 = 2 and 517 & 0xFF = 5, then uses
  // drawable 4. Adding 1 keeps the head from being 0 in pass 0. The position fields are left
  // alone, so a new picture appears where the old one was.
  object_field(e, object, 0) = pass * 256 + index + 1;
  object_field(e, object, 3) = 255;
  object_field(e, object, 4) = 256;
  object_field(e, object, 5) = 0;
  return 0;
}

void set_object_pass(Engine& e, int object, int pass) {
  if (!valid_object(object)) return;
  int& head = object_field(e, object, 0);
  // An object without a picture gets a head such as 768 for pass 3: not 0, but with picture number
  // 0, which draw_objects skips.
  head = pass * 256 + (head & 0xFF);
}

void set_object_position(Engine& e, int object, int x, int y) {
  if (!valid_object(object)) return;
  object_field(e, object, 1) = x;
  object_field(e, object, 2) = y;
}

void set_object_fields(Engine& e, int object, std::span<const int> values) {
  if (!valid_object(object)) return;
  // Field 0 is out of reach here, so pass and picture cannot be overwritten. Values beyond the
  // record are dropped, and fields without a value keep theirs.
  for (std::size_t i = 0; i < values.size() && i + 1 < kObjectRecordSize; ++i) {
    object_field(e, object, static_cast<int>(i) + 1) = values[i];
  }
}

void delete_object_picture(Engine& e, std::string_view given) {
  ObjectLayer& o = e.objects;
  int index = find_picture(o, kit::sjis_upper(given));
  if (index < 0) return;
  kit::delete_drawable(e.kit, o.drawables[index]);
  o.pictures.erase(o.pictures.begin() + index);
  o.drawables.erase(o.drawables.begin() + index);
  int removed = index + 1;
  for (int n = 0; n < kObjectCount; ++n) {
    int& head = object_field(e, n, 0);
    int picture = head & 0xFF;
    if (head == 0 || picture < removed) continue;
    // Later pictures have moved down one place. After index 2 (number 3) is removed, a head of 517
    // becomes 516, still pass 2 but picture 4. The subtraction cannot borrow from the pass because
    // the number is above 1 here.
    head = picture == removed ? 0 : head - 1;
  }
}

void set_animation_state(Engine& e, int record, int state) {
  if (valid_animation(record)) animation_field(e, record, 0) = state;
}

void set_animation_position(Engine& e, int record, int x, int y) {
  if (!valid_animation(record)) return;
  // Giving a position raises state 0 to 1; any other state is kept.
  if (animation_field(e, record, 0) == 0) animation_field(e, record, 0) = 1;
  animation_field(e, record, 1) = x;
  animation_field(e, record, 2) = y;
}

void draw_objects(Engine& e, int pass, int offset_x, int offset_y) {
  if (!objects_shown(e)) return;
  const ObjectLayer& o = e.objects;
  // Records are drawn in ascending order, so a higher number covers a lower one in the same pass.
  for (int n = 0; n < kObjectCount; ++n) {
    int head = object_field(e, n, 0);
    if (head == 0 || head >> 8 != pass) continue;
    int picture = head & 0xFF;
    if (picture < 1 || picture > static_cast<int>(o.drawables.size())) continue;
    // set_object_fields stores whatever it is given, so the opacity is brought into range at
    // drawing time.
    kit::set_blend(e.kit, kit::Blend::Alpha, std::clamp(object_field(e, n, 3), 0, 255));
    kit::draw_image(e.kit, e.state.screen_offset_x + offset_x + object_field(e, n, 1),
                    e.state.screen_offset_y + offset_y + object_field(e, n, 2), o.drawables[picture - 1], true);
  }
  kit::set_blend(e.kit, kit::Blend::Alpha, 255);
}

namespace {

// A drawable of the movie's size for the movie the kit plays; the kit fills
// it with the picture due.
int make_movie_drawable(Engine& e) {
  int width = 0, height = 0;
  if (!kit::movie_size(e.kit, width, height)) return kit::kNoHandle;
  return kit::make_screen_drawable(e.kit, width, height);
}

// The file a movie path names: the game's names are Shift_JIS, may use
// either separator and differ from the file system's in letter case.
std::string movie_file(const std::string& sjis_path) {
  // Converting has to come first: in Shift_JIS the byte of a backslash can also be the second half
  // of a two-byte character, such as 表, and replacing it there would spoil the name.
  std::string utf8 = kit::sjis_to_utf8(sjis_path);
  std::replace(utf8.begin(), utf8.end(), '\\', '/');
  const auto found = kit::find_path_any_case(utf8);
  return found ? found->string() : "";
}

}  // namespace

void rebuild_object_drawables(Engine& e) {
  ObjectLayer& o = e.objects;
  if (o.movie_drawable == kit::kNoHandle && o.movie_playing) o.movie_drawable = make_movie_drawable(e);
  // Old handles are overwritten without being deleted, so this is for when they no longer stand
  // for a drawable. The list keeps the length of the names even when mode 0 ends the work early.
  o.drawables.assign(o.pictures.size(), kit::kNoHandle);
  if (system_variable(e.vars, kObjectModeVariable) == 0) return;
  for (std::size_t i = 0; i < o.pictures.size(); ++i) {
    o.drawables[i] = make_picture_drawable(e, o.pictures[i]);
  }
}

void start_movie(Engine& e, std::string_view name, std::string_view movie_folder) {
  stop_voice(e);
  stop_effect(e);
  ObjectLayer& o = e.objects;
  // A leading # marks a path used as it stands, without the movie folder.
  o.movie_path = !name.empty() && name[0] == '#' ? std::string(name.substr(1))
                                                 : std::string(movie_folder) + std::string(name);
  // Settings of 200 and 150 give 5000, which open_movie receives as 0.5; 300 and 250 would give
  // 12500 and are capped at 10000.
  long long volume = static_cast<long long>(setting(e.vars, kSettingMasterVolume)) *
                     setting(e.vars, kSettingLoopEffectVolume) / 6;
  o.movie_volume = static_cast<int>(std::min<long long>(volume, kMaxMovieVolume));
  stop_movie(e);
  const std::string file = movie_file(o.movie_path);
  if (file.empty()) {
    kit::report_missing(e.kit.reporter, "ANIM " + o.movie_path + ": no such movie",
                        kit::sjis_to_utf8(o.movie_path));
    return;
  }
  std::string error;
  if (kit::open_movie(e.kit, file, static_cast<float>(o.movie_volume) / kMaxMovieVolume, error) != 0) {
    kit::report(e.kit.reporter, "ANIM " + o.movie_path + ": " + error);
    return;
  }
  o.movie_drawable = make_movie_drawable(e);
  o.movie_playing = true;
  if (kit::find_drawable(e.kit, o.movie_drawable) != nullptr) e.state.blocking_visual = kBlockingUncuttable;
}

bool movie_frame(Engine& e) {
  ObjectLayer& o = e.objects;
  // (A movie drawable with no movie in the kit is a still picture that
  // plays as long as `movie_playing` says.)
  if (o.movie_playing && kit::movie_open(e.kit)) o.movie_playing = kit::update_movie(e.kit, o.movie_drawable) == 1;
  // The end of the movie clears the flag here; closing it and deleting the drawable is left to
  // stop_movie.
  return o.movie_playing;
}

void stop_movie(Engine& e) {
  ObjectLayer& o = e.objects;
  if (kit::movie_open(e.kit)) {
    // Damage the decoder skipped over is told once, when the movie goes.
    const int damaged = kit::movie_stats(e.kit).damaged_packets;
    if (damaged > 0)
      kit::report(e.kit.reporter, "ANIM " + o.movie_path + ": " + std::to_string(damaged) + " damaged packets skipped");
    kit::close_movie(e.kit);
  }
  // Has to be read before the drawable handle is reset below. When there was no movie drawable, a
  // block set elsewhere stays.
  const bool held = o.movie_drawable != kit::kNoHandle && e.state.blocking_visual == kBlockingUncuttable;
  kit::delete_drawable(e.kit, o.movie_drawable);
  o.movie_drawable = kit::kNoHandle;
  o.movie_playing = false;
  if (held) e.state.blocking_visual = kBlockingNone;
}

}  // namespace quor
