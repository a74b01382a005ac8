#pragma once
// Records of the viewer: the rules read from the game's "_view" script (the
// views, their pages and the gallery index), and what the open view shows.
// Data only: the operations are in viewer_rules.h, gallery.h and viewer.h.
#include <array>
#include <string>
#include <vector>

#include "text/text_state.h"

namespace quor {

constexpr int kViewerCells = 50;        // cells 1-50 of a page
constexpr int kViewerMaxPages = 20;     // pages of a view, and page buttons P1-P20
constexpr int kViewerModeButtons = 10;  // mode buttons M0-M9: M3 opens view 3
constexpr int kViewerButtons = 5;       // NEXT, PREV, EXIT, PAUSE, PLAY
constexpr int kViewerNumbers = 256;     // view numbers 1-255 (VIEWER takes one byte)
constexpr int kViewerFadeSteps = 16;    // a left button fades out over 16 frames
constexpr int kViewerZoomSteps = 16;    // an enlarged picture zooms in over 16 frames

enum ViewType : int { kViewGallery = 0, kViewScenes = 1, kViewCells = 2, kViewMusic = 3 };

// Cell states of a page.
enum CellState : int { kCellNone = 0, kCellLocked = 1, kCellPartlySeen = 2, kCellAllSeen = 3 };

// What the mouse is over: 0 nothing, a cell, a button, a mode or a page button.
enum ViewerTarget : int {
  kViewerTargetNone = 0,
  kViewerTargetCell = 1,      // 1-50: cell n
  kViewerTargetNext = 51,     // 51-55: NEXT, PREV, EXIT, PAUSE, PLAY
  kViewerTargetPrevious = 52,
  kViewerTargetExit = 53,
  kViewerTargetPause = 54,
  kViewerTargetPlay = 55,
  kViewerTargetMode = 60,     // 60-69: mode button 0-9
  kViewerTargetPage = 70,     // 70-89: page button 1-20
  kViewerTargets = 90,
};

// The four directions a panning picture may carry after its name.
enum PanArrow : int { kPanNone = 0, kPanUp = 1, kPanDown = 2, kPanRight = 3, kPanLeft = 4 };
enum PanState : int { kPanIdle = 0, kPanMoving = 1, kPanAtRest = 2 };

struct ViewerBox {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // x2 and y2 exclusive
  bool present = false;
};

struct ViewerPicture {
  std::string name;  // upper case, the arrow removed
  int arrow = kPanNone;
};

// One cell line of a page; which fields mean something depends on the type.
struct ViewerEntry {
  bool given = false;
  std::vector<ViewerPicture> pictures;  // gallery: the variations, at most 50
  int first_mark = 0;                   // gallery: the index number of the first variation
  int flag = 0;                         // scenes: the E flag that unlocks it
  std::string script;                   // scenes: "NAME" or "NAME:LABEL"
  std::string caption;                  // scenes: shown on hover
  std::string thumbnail;                // scenes: "thm1_"/"thm2_" + this
  std::string text;                     // display-only cells
};

struct ViewerPageRules {
  std::array<std::string, 3> pictures;  // base, lit, hover
  std::array<ViewerEntry, kViewerCells> cells;
};

struct ViewRules {
  int number = 0;
  int type = kViewGallery;
  std::array<std::string, 3> common;  // base, lit, hover shared by every page
  bool common_pictures = false;       // GRA in the header of a gallery or scene view
  std::string plate, plate2;
  int page_count = 0;  // SET
  int music = 0;
  int thumb_width = 0, thumb_height = 0;
  std::array<ViewerBox, kViewerButtons> buttons;
  int caption_x = 0, caption_y = 0;
  std::string digits;  // PER_NUM
  int percent_x = 0, percent_y = 0;
  std::array<ViewerBox, kViewerMaxPages> page_buttons;
  std::array<ViewerBox, kViewerModeButtons> mode_buttons;  // this view's own, over the shared ones
  std::array<ViewerBox, kViewerCells> cells;               // positions; x2, y2 from THM_SIZE
  int cell_count = 0;                                      // the largest cell number given
  std::vector<ViewerPageRules> pages;
};

struct ViewerRules {
  bool shared_block = false;  // ":VIEW_0" was found
  std::array<ViewerBox, kViewerModeButtons> mode_buttons;
  std::vector<ViewRules> views;       // in file order
  std::vector<std::string> gallery;   // every gallery picture of every view, in file order
  std::vector<std::string> problems;  // one line per malformed or refused rule line (Shift_JIS)
};

// The open view.
struct Viewer {
  ViewerRules rules;          // as last read from "_view"
  int view_index = -1;        // into rules.views; -1 while closed
  int view = 0, type = 0, page = 0;
  std::array<int, kViewerNumbers> remembered_pages{};  // per view, for the whole run
  std::array<std::array<int, kViewerCells>, kViewerMaxPages> states{};  // per page, per cell
  int hovered = kViewerTargetNone;
  std::array<int, kViewerTargets> fades{};  // frames left of a left target's fade-out
  int seen = 0, total = 0;                  // the completion percentage's counts
  // The picture shown large: zoom step 1-16 (0 none), its cell and variation.
  int enlarged = 0, enlarged_cell = 0, variation = 0;
  int pan = kPanIdle, pan_step = 0, pan_arrow = kPanNone;
  int music_number = 0;  // the music room's current number, 0 none
  int page_animation = 0;  // 1-16 while a scene page slides in, else 0
  // The story's place when the viewer opened, and the block depth when a
  // replay started: the end of the replay goes back there.
  std::string story_script;
  int story_resume = 0, story_command_start = 0;
  int replay_block_depth = 0;
  // Pictures: base, lit, hover; the digit strip, the caption line, the
  // enlarged picture; while a scene page slides in, the page under it, the
  // sliding band, the scene title and the frame with its cells.
  std::array<KeptPicture, 3> pictures;
  KeptPicture digits, caption, enlarged_picture;
  KeptPicture slide_base, slide_band, slide_title, slide_frame;
};

}  // namespace quor
