#pragma once
// The engine rig for the backlog: the text rig with the backlog's nine
// pictures, each of one colour so that a pixel tells which was drawn, a
// layout block, a few scenes to show again, and the history filled page by
// page.
//
// The layout on the 640 x 480 screen: the text area at (40, 40), 480 x 320
// with 30-pixel lines, so ten lines show and, with the rig's 24-pixel cells,
// 20 characters make a line; the voice buttons at x 12 beside each line; the
// 24 x 320 scroll bar at (560, 40) with the up button at its top, the down
// button at its bottom (y 336) and the track from y 70 to 330 over the
// bar's middle.
#include <string>
#include <string_view>

#include "player/backlog.h"
#include "support/player_input.h"
#include "text/text_rig.h"
#include "text/western_text.h"

namespace quor::test {

// Colours (0xRRGGBB) of the pictures.
constexpr std::uint32_t kBase = 0x203040, kBar = 0x606060, kThumb = 0xF0F000, kUp = 0x00A000, kUpHovered = 0x00FF00,
                        kDown = 0x0000A0, kDownHovered = 0x0000FF, kVoice = 0xA00000, kVoiceHovered = 0xFF0000;

struct Point {
  int x, y;
};
constexpr Point kUpButton{570, 50}, kDownButton{570, 350}, kTrack{570, 200}, kBesideTheBar{600, 200};
constexpr Point voice_button(int line) { return {20, 50 + 30 * line}; }

inline void use_backlog_layout(GameConfig& c) {
  // bar x, y; track top, bottom; thumb x; up y; down y; buttons x;
  // text width, height, x, y; line height; voice x
  c.backlog_layout = {560, 40, 30, 290, 2, 0, 296, 0, 480, 320, 40, 40, 30, 12};
}

inline void add_backlog_pictures(TextRig& r) {
  constexpr std::uint32_t kOpaque = 0xFF000000;
  r.add_picture("sys_bl_base", 640, 480, kOpaque | kBase);
  r.add_picture("sys_bl_bar", 24, 320, kOpaque | kBar);
  r.add_picture("sys_bl_cur", 20, 20, kOpaque | kThumb);
  r.add_picture("sys_bl_up1", 24, 24, kOpaque | kUp);
  r.add_picture("sys_bl_up2", 24, 24, kOpaque | kUpHovered);
  r.add_picture("sys_bl_down1", 24, 24, kOpaque | kDown);
  r.add_picture("sys_bl_down2", 24, 24, kOpaque | kDownHovered);
  r.add_picture("sys_bl_vr1", 24, 24, kOpaque | kVoice);
  r.add_picture("sys_bl_vr2", 24, 24, kOpaque | kVoiceHovered);
  r.add_picture("ROOM", 640, 480, 0xFF402010);
  r.add_picture("HALL", 640, 480, 0xFF104020);
  r.add_picture("NOW", 640, 480, 0xFF101040);
  r.add_picture("BODY", 100, 200, 0xFFFF8000);
  r.add_picture("BODY2", 100, 200, 0xFF0080FF);
  r.add_picture("FACEPIC", 60, 60, 0xFF00FF00);
  r.e.graphic_cache.sprite_sets = {"#A", "BODY", "#B", "BODY2", "#F", "FACEPIC"};
  use_backlog_layout(r.e.config);
}

// A Western game (quor.toml) writing in DejaVu Sans.
inline void use_western_text(TextRig& r) {
  r.e.language.mode = TextMode::western;
  r.e.language.font = "DejaVu Sans";
  r.e.atlas.face_name = "DejaVu Sans";
}

struct BacklogRig : TextRig {
  PlayerInput input{*this};

  explicit BacklogRig(const std::function<void(TextRig&)>& configure = {})
      : TextRig([&](TextRig& r) {
          add_backlog_pictures(r);
          if (configure) configure(r);
        }) {}

  // A page of the history: its text (UTF-8, lines joined with "\n"), its
  // scene ("background,sprite ...") and "speaker,voice".
  void add_page(std::string_view text, std::string_view scene = "ROOM", std::string_view voices = ",") {
    e.backlog_lists.texts.push_back(kit::sjis(text));
    e.backlog_lists.scenes.push_back(kit::sjis(scene));
    e.backlog_lists.voices.push_back(kit::sjis(voices));
  }

  // The same for a Western game, whose history is UTF-8.
  void add_western_page(std::string_view text, std::string_view voices = ",") {
    e.backlog_lists.texts.emplace_back(text);
    e.backlog_lists.scenes.emplace_back("ROOM");
    e.backlog_lists.voices.emplace_back(voices);
  }

  int overlay() const { return e.state.overlay; }
  void move(Point p) {
    input.move(0, 0);
    input.move(p.x, p.y);
  }
  bool press(Point p, int buttons = kit::kMouseLeft) { return input.press(p.x, p.y, buttons); }
  // One turn of the wheel (+ away from the player, - toward), with the mouse on the screen.
  bool wheel(int movement) {
    input.mouse(320, 240);
    kit.input.wheel = movement;
    return input.frame();
  }

  // The display lines the screen shows, a header as ">speaker|voice".
  std::vector<std::string> shown() const {
    std::vector<std::string> out;
    const Backlog& b = e.backlog;
    const int lines = static_cast<int>(b.lines.size());
    const int visible = visible_lines(backlog_layout(e.config));
    const int top = std::max(0, lines - visible - b.back + 1);
    for (int n = top; n < std::min(lines, top + visible); ++n) {
      const BacklogLine& line = b.lines[static_cast<std::size_t>(n)];
      const std::string text = western_text(e) ? line.text : kit::sjis_to_utf8(line.text);
      out.push_back(line.header ? ">" + text + "|" + line.voice : text);
    }
    return out;
  }
  std::uint32_t pixel(Point p) const { return screen_pixel(p.x, p.y); }
};

}  // namespace quor::test
