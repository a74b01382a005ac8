#pragma once
// Record of the save and load screen: the mode and page it shows, what the
// mouse is over, the tool in use, and the pictures it keeps while open. Data
// only: the operations are in save_screen.h.
#include <array>

#include "text/text_state.h"

namespace quor {

enum SaveScreenMode : int { kSaveScreenSave = 0, kSaveScreenLoad = 1 };

constexpr int kSavePages = 10;
constexpr int kSlotsPerPage = 10;
constexpr int kPlayerPages = 8;  // pages 0-7 hold slots 1-80; 8 the quick, 9 the automatic saves

// What the mouse is over.
enum SaveScreenTarget : int {
  kSaveTargetNone = 0,
  kSaveTargetSlot = 1,   // 1-10: slot 0-9 of the page
  kSaveTargetTab = 11,   // 11-20: page tab 0-9
  kSaveTargetDelete = 21,
  kSaveTargetClose = 22,
  kSaveTargetPrevious = 23,
  kSaveTargetNext = 24,
  kSaveTargetCopy = 25,
  kSaveTargetMove = 26,
  kSaveTargetToSave = 27,
  kSaveTargetToLoad = 28,
};

enum SaveScreenTool : int {
  kToolNone = 0,
  kToolDelete = 1,
  kToolCopySource = 2,
  kToolMoveSource = 3,
  kToolCopyDestination = 4,
  kToolMoveDestination = 5,
};

// The five pictures, by role.
enum SaveScreenPicture : int {
  kSavePictureScreen = 0,        // the whole screen
  kSavePictureLit = 1,           // the lit screen: current tab, mode button and tool
  kSavePictureFrame = 2,         // a slot's frame
  kSavePictureFrameHovered = 3,  // the frame under the mouse
  kSavePictureHover = 4,         // the hovered buttons and tabs
};
constexpr int kSaveScreenPictures = 5;

struct SaveScreen {
  int mode = kSaveScreenLoad;
  int page = 0;  // 0-9
  // The page shown when the screen next opens in each mode; they outlive
  // the screen for the whole run.
  int remembered_save_page = 0, remembered_load_page = 0;
  int hovered = kSaveTargetNone;
  int tool = kToolNone;
  int source_slot = 0;     // the copy or move source, 1-100
  int thumbnail_slot = 0;  // whose thumbnail the thumbnail image holds; 0 none read yet
  std::array<KeptPicture, kSaveScreenPictures> pictures;
  std::array<KeptPicture, kSlotsPerPage> slot_images;  // slot size: summary and thumbnail
  KeptPicture thumbnail;                               // thumbnail size
};

}  // namespace quor
