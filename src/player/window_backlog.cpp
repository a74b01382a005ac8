// The in-window backlog (overlay 3): past pages in the message window, over
// their own scene, with their voices; and what both views share.
#include <algorithm>

#include "core/engine.h"
#include "graphics/layers.h"
#include "player/backlog.h"
#include "resources/text_fields.h"
#include "sound/sound.h"
#include "state/menu_items.h"
#include "text/typing.h"
#include "text/window.h"

namespace quor {
namespace {

constexpr std::uint32_t kPastPageColour = 0xFFFF00;  // yellow
constexpr int kCut = 4;                              // the effect code that changes the scene at once
// The mark that ends the sprite list in show_scene; an empty name is not the mark, so it is stored
// and the slots after it keep their numbers.
constexpr std::string_view kNoField = "_EOL_";

bool window_backlog_open(const Engine& e) { return e.state.overlay == kOverlayWindowBacklog; }

int entry_count(const Engine& e) { return static_cast<int>(e.backlog_lists.texts.size()); }

// Splits at each newline and keeps empty lines: "a\nb\n" gives "a", "b" and "", and an empty text
// gives one empty line.
std::vector<std::string> page_lines(std::string_view text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    lines.emplace_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return lines;
    start = end + 1;
  }
}

// Whether the window shows once a running fade has ended.
int window_shown_after_fades(const Engine& e) {
  // The fade-out is tested first, so it decides when both counters are set. The variable alone
  // would give the state in mid-fade.
  if (e.window.fade_out != 0) return 0;
  if (e.window.fade_in != 0) return 1;
  return system_variable(e.vars, kWindowShownVariable);
}

// Keeps what show_entry and the opening overwrite, for close_window_backlog to put back. It has to
// run while the fades, the face and the sprite names are still those of the present page.
void save_present(Engine& e) {
  BacklogPresent& p = e.backlog.present;
  const Layers& l = e.layers;
  p.background = l.background_name;
  for (int i = 0; i < kSpriteSlots; ++i) p.sprites[static_cast<std::size_t>(i)] = l.slots[i].name;
  p.sprite_count = l.slot_count;
  p.face = e.window.face.name;
  p.speaker = e.typing.speaker;
  p.backlog_speaker = e.typing.backlog_speaker;
  p.name_plate = e.typing.name_plate;
  p.window_shown = window_shown_after_fades(e);
}

// Background "," sprite "," sprite ...: the scene of a past page.
void show_scene(Engine& e, std::string_view scene) {
  Layers& l = e.layers;
  set_background(e, list_field(scene, 0), kCut);
  // Every name is cleared first, so a past page with fewer sprites does not keep those of the page
  // shown before.
  for (SpriteSlot& slot : l.slots) slot.name.clear();
  int count = 0;
  for (; count < kSpriteSlots; ++count) {
    const std::string name = list_field_or_end(scene, count + 1);
    if (name == kNoField) break;
    l.slots[count].name = name;
  }
  l.slot_count = count;
  set_sprites(e, kCut);
}

// Entry k of the history: its text in yellow, its scene, its voice and
// its speaker. Nothing for a k outside the history.
void show_entry(Engine& e, int k) {
  const BacklogLists& b = e.backlog_lists;
  if (k < 0 || k >= entry_count(e)) return;
  const auto i = static_cast<std::size_t>(k);
  redraw_typed_page(e, kPastPageColour, page_lines(b.texts[i]));
  if (i < b.scenes.size()) show_scene(e, b.scenes[i]);
  // The scene and voice lists may be shorter than the texts; without a voice record the speaker
  // shown is left as it is.
  if (i >= b.voices.size()) return;
  // A voice record is "speaker,voice": field 0 names the speaker, field 1 the voice.
  const std::string voice = list_field(b.voices[i], 1);
  if (!voice.empty()) play_voice(e, voice);
  const std::string speaker = list_field(b.voices[i], 0);
  if (speaker.empty())
    clear_speaker(e);
  else
    set_speaker_name(e, speaker, kPastPageColour);
}

// The fields are written after set_speaker_name, so the saved values stand whatever that call
// leaves in them.
void restore_speaker(Engine& e) {
  const BacklogPresent& p = e.backlog.present;
  if (!p.speaker.empty()) set_speaker_name(e, p.speaker);
  e.typing.speaker = p.speaker;
  e.typing.backlog_speaker = p.backlog_speaker;
  e.typing.name_plate = p.name_plate;
}

}  // namespace

void open_window_backlog(Engine& e) {
  update_menu_items(e.kit, e.vars, e.state, kMenuScreenOpen);
  finish_typing(e);
  e.state.overlay = kOverlayWindowBacklog;
  // Must come before the fades are zeroed and the window-shown variable is set to 1, or the close
  // would restore those values instead of the player's.
  save_present(e);
  hide_face(e);
  e.window.fade_in = e.window.fade_out = 0;
  Backlog& b = e.backlog;
  // `back` counts pages from the end: with 20 entries, 1 shows entry 19. With an empty history the
  // index is -1 and show_entry draws nothing.
  b.back = 1;
  system_variable(e.vars, kWindowShownVariable) = 1;
  show_entry(e, entry_count(e) - b.back);
}

void close_window_backlog(Engine& e) {
  Backlog& b = e.backlog;
  const BacklogPresent& p = b.present;
  // Reset even when this view is not open; the rest would put a stale saved scene on the screen,
  // so it is skipped then.
  b.back = 0;
  if (!window_backlog_open(e)) return;
  Layers& l = e.layers;
  for (int i = 0; i < kSpriteSlots; ++i) l.slots[i].name = p.sprites[static_cast<std::size_t>(i)];
  l.slot_count = p.sprite_count;
  if (!p.face.empty()) set_face(e, p.face, -1);
  // The present page is drawn again from the typing record's own lines, in the normal message
  // colour instead of the past pages' yellow.
  redraw_typed_page(e, message_colour(e), e.typing.page_lines);
  set_background(e, p.background, kCut);
  set_sprites(e, kCut);
  restore_speaker(e);
  system_variable(e.vars, kWindowShownVariable) = p.window_shown;
  e.state.overlay = kOverlayNone;
  e.state.skip_mode = 0;
  update_menu_items(e.kit, e.vars, e.state, kMenuFree);
}

// A positive movement goes to older pages and stops at the oldest: with 3 entries and `back` 3, 3
// - 3 is 0 and nothing changes. A negative one goes to newer pages and, from the newest, closes
// the view.
void wheel_window_backlog(Engine& e, int movement) {
  Backlog& b = e.backlog;
  if (movement > 0) {
    if (entry_count(e) - b.back <= 0) return;
    ++b.back;
  } else if (movement < 0) {
    if (b.back < 2) return close_window_backlog(e);
    --b.back;
  } else {
    return;
  }
  show_entry(e, entry_count(e) - b.back);
}

// Right is tested first and wins when both buttons are down. A left click acts as one wheel step
// towards the present, so on the newest page it closes the view.
void click_window_backlog(Engine& e, int buttons) {
  if (buttons & kit::kMouseRight) return close_window_backlog(e);
  if (buttons & kit::kMouseLeft) wheel_window_backlog(e, -1);
}

void open_backlog(Engine& e) {
  if (setting(e.vars, kSettingBacklogStyle) == 0)
    open_window_backlog(e);
  else
    open_backlog_screen(e);
}

// Does nothing when neither view is open, so callers need not check the overlay first.
void close_backlog(Engine& e) {
  if (e.state.overlay == kOverlayBacklog) close_backlog_screen(e);
  if (e.state.overlay == kOverlayWindowBacklog) close_window_backlog(e);
}

// The lines of the page being typed go too, not only the stored history; close_window_backlog
// redraws from them.
void clear_backlog(Engine& e) {
  e.typing.page_lines.clear();
  e.backlog_lists = BacklogLists{};
}

}  // namespace quor
