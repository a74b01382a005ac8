#pragma once
// The engine's numbers, named once: the system variables (S bank, 53000-53999)
// and the settings fields (G bank, 0-99) that the engine reads or writes, and
// the values of the mode fields of the engine state. Scripts see and may write
// every variable here too. Each line says what it holds, who writes it and
// who reads it; no module keeps its own copy of these numbers.
#include <string_view>

namespace quor {

// ---------------------------------------------------------------------------
// System variables, by operand code (system_variable(vars, code)).

// 0 everything allowed; 1 no saving; 2 no saving or loading; 3 no saving,
// loading or settings screen. Scripts (SAVECTRL) write it; the quick buttons,
// keys and the window menu read it.
constexpr int kSaveLockVariable = 53000;
// 0 outside the story (title, menus), 1 a story is played, 2 a scene
// recollection. Scripts write it; input, the quick buttons, the backlog and
// the window menu read it.
constexpr int kPlayStateVariable = 53001;
constexpr int kPlayStateOutside = 0, kPlayStatePlaying = 1, kPlayStateRecollection = 2;
// 0 off; 1-10 lowers the looping effect by tenths while a voice plays (sound).
constexpr int kLoopEffectDucking = 53002;
// Not 0: effects run even while skipping and a click does not cut them
// (graphics: layers, transitions).
constexpr int kEffectsWhileSkipping = 53003;
// The mouse buttons of the frame (input writes it).
constexpr int kMouseButtonsVariable = 53005;
// A character name differs from its default (start-up writes it).
constexpr int kNamesChangedVariable = 53006;
// Not 0: the interpreter yields after every command.
constexpr int kYieldAfterEveryCommand = 53010;
// Transition speed factor (transitions read it).
constexpr int kEffectSpeed = 53011;
// Which blocking effects hold the story: 0 all, 1 movies and timed pictures
// (the interpreter reads it).
constexpr int kEffectWaitPolicy = 53012;
// 1 while the message window is visible (the message window writes it;
// layers, the dump and return-to-story read or clear it).
constexpr int kWindowShownVariable = 53014;
// Tint colour 0x00RRGGBB of every picture loaded, 0 none (scripts write it,
// the graphic cache reads it; input's return to the story clears it).
constexpr int kTintColour = 53015;
// The display's refresh rate in Hz (start-up and display-mode changes write it).
constexpr int kRefreshRateVariable = 53016;
// 1 while the staff roll runs (the roll writes it): music falls silent at its
// first wrap (sound).
constexpr int kMusicPlaysOnce = 53017;
// Not 0: a click cuts the running transition (input, transitions).
constexpr int kEffectCut = 53019;
// Sprite draw order 0-4, or 5 and up for the custom order at 53055 (layers).
constexpr int kSpriteDrawOrder = 53050;
constexpr int kBringCount = 53052;        // sprites BRING put in front (layers)
constexpr int kCustomSpriteOrder = 53055;  // 5 entries: slot numbers by position (layers)
// 15 standard sprite x positions: one for one slot, two for two ... (start-up
// writes them, scripts read them).
constexpr int kSpritePositions = 53070;
// Object layer mode: 0 off, 1 on, 2 drawn by the click map, 3 objects only
// (graphics objects and the composer).
constexpr int kObjectModeVariable = 53199;
constexpr int kObjectsOnly = 3;
constexpr int kObjectRecordBase = 53200;     // 6 variables per object (objects)
constexpr int kAnimationRecordBase = 53400;  // 20 variables per animation record (objects)
// The interpreter's state as a saved game keeps it (the interpreter writes
// 53802 all the time and the rest when a game is saved).
constexpr int kCallLevelVariable = 53800;
constexpr int kBlockDepthVariable = 53801;
constexpr int kCommandStartVariable = 53802;
// The message window's fade style, the name plate state and the sprite slot
// count as a saved game keeps them (the saves write and read them).
constexpr int kWindowStyleVariable = 53803;
constexpr int kNamePlateVariable = 53804;
constexpr int kSavedSceneModeVariable = 53805;
constexpr int kSavedTextWaitVariable = 53806;
constexpr int kSpriteCountVariable = 53807;
// The music that should play, 0 none; kept there at all times (sound).
constexpr int kCurrentMusic = 53808;
// The shown text was read before (the interpreter writes it).
constexpr int kAlreadyReadVariable = 53809;
constexpr int kLevelTableVariables = 53810;   // 10 entries, always 0
constexpr int kReturnOffsetVariables = 53820;  // 10 entries
constexpr int kEntryDepthVariables = 53830;    // 10 entries
constexpr int kChoiceEndVariables = 53840;     // 10 entries
// Message frame picture: 0 "sys_tw", otherwise "sys_tw2" (SPECIAL writes it,
// the message window reads it).
constexpr int kFrameChoiceVariable = 53990;

// Flags in the F and E banks, by operand code.
constexpr int kExtraActionFlag = 40027;  // F27: the game's extra quick-button action is available
constexpr int kGameClearedFlag = 50999;  // E999: set by GAMECLR, kept by the system save

// ---------------------------------------------------------------------------
// Settings fields G0-G99 (setting(vars, n)); the settings screen writes them,
// the system save keeps them.

constexpr int kSettingBoldText = 52;     // 0/1 (glyphs)
constexpr int kSettingTextSizeStep = 53;  // 0 normal, 1 large (+2), 2 small (-2) (font choice)
constexpr int kSettingReadColour = 54;   // 1: read text in the normal colour (typing)
// Choices for the game's scripts alone: 0/1 each (G55 and G57 radios, the
// G68 switch); the engine only keeps them.
constexpr int kSettingScriptChoiceA = 55;
constexpr int kSettingBacklogStyle = 56;  // 0 in-window page view, 1 backlog screen (input)
constexpr int kSettingScriptChoiceB = 57;
constexpr int kSettingTextSpeed = 58;    // slider 0-255 (the text speed step)
constexpr int kSettingSecondVoiceFolderOff = 59;  // 1: voices skip the second voice folder (sound)
constexpr int kSettingWindowMode = 60;   // 0 window, 1 full screen, 2 full screen 1280x1024, 3 maximised
constexpr int kSettingInstantText = 61;  // the two-way speed switch: 1 whole messages at once
// 1: a background change that asks for an effect uses effect 4, unless
// effects run while skipping (layers).
constexpr int kSettingFastEffects = 62;
constexpr int kSettingVoiceOnClick = 63;  // 1: a click that advances the text leaves the voice on
constexpr int kSettingSmallCache = 64;    // 1: the small graphic cache budget
// 0 skip read text only, 1 read text only but a toggle also skips unread
// text, 2 skip everything (interpreter, quick buttons, input).
constexpr int kSettingSkip = 65;
constexpr int kSettingRightClick = 66;     // 0 panel, 1 hide window, 2 skip, 3 auto, 4 settings
constexpr int kSettingWindowOpacity = 67;  // 0-255 (message window)
constexpr int kSettingScriptSwitch = 68;   // for the game's scripts
constexpr int kSettingAutoSpeed = 69;      // 0-255: auto countdown (255 - G69) / 16 + 1 frames
constexpr int kSettingCharacterVoiceOff = 70;  // 70-85: voice of character 0-15 off (sound)
constexpr int kSettingCustomOptions = 86;      // 86-89: custom options 0-3, mirrored into variables
// Volumes 0-255: master, music, voice, effect, loop effect (sound; a movie
// plays at master x loop effect / 6).
constexpr int kSettingMasterVolume = 90;
constexpr int kSettingMusicVolume = 91;
constexpr int kSettingVoiceVolume = 92;
constexpr int kSettingEffectVolume = 93;
constexpr int kSettingLoopEffectVolume = 94;
// 1: channel switched off: music, voice, effect, loop effect (sound).
constexpr int kSettingMusicOff = 95;
constexpr int kSettingVoiceOff = 96;
constexpr int kSettingEffectOff = 97;
constexpr int kSettingLoopEffectOff = 98;

// ---------------------------------------------------------------------------
// Values of the engine state's mode fields.

// Scene modes: which screen runs.
enum SceneMode : int {
  kSceneStopped = 0,  // after a fatal script error nothing runs
  kSceneStory = 1,
  kSceneChoice = 2,
  kSceneClickMap = 3,
  kSceneNone = 4,  // scripts may set it: the scene draws nothing of its own
  kSceneViewer = 5,
  kSceneStaffRoll = 7,
  kSceneBlank = 8,  // scripts may set it: nothing is drawn at all
};

// Overlay screens over the scene, taking the input first.
enum OverlayScreen : int {
  kOverlayNone = 0,
  kOverlayWindowHidden = 1,
  kOverlayBacklog = 2,
  kOverlayWindowBacklog = 3,
  kOverlaySettings = 4,
  kOverlaySaveLoad = 5,
  kOverlayPanic = 7,
};

// Confirmation dialogs over everything.
enum DialogKind : int {
  kDialogNone = 0,
  kDialogNameEntry = 1,
  kDialogQuit = 2,
  kDialogBackToTitle = 3,
  kDialogOverwriteSlot = 4,  // 4, 5, 7 and 9: the save screen's questions
  kDialogDeleteSlot = 5,
  kDialogNotice = 6,  // a timed notice
  kDialogLoadSlot = 7,
  kDialogEndRecollection = 8,
  kDialogOverwriteCopy = 9,
  kDialogMessage = 10,  // a message with OK only
};

// The system panel.
enum PanelKind : int {
  kPanelNone = 0,
  kPanelPopUp = 1,  // opened by a right click
  kPanelTopBar = 2,  // along the top edge in full-screen and maximised display
};

// What holds the story while it plays.
enum BlockingVisual : int {
  kBlockingNone = 0,
  // A movie (a click stops it), a shake, or a transition that effects run
  // while skipping keep (a click does not cut them).
  kBlockingUncuttable = 1,
  kBlockingTransition = 2,        // a transition a click cuts short
  kBlockingSpriteTransition = 3,  // a sprite command's transition: not cut, and wait policy 1 lets the story on
};

// What the story script waits for.
enum TextWait : int {
  kWaitNone = 0,
  kWaitPageClick = 1,
  kWaitLineClick = 2,
  kWaitVoice = 3,
  kWaitEffect = 4,
  kWaitVoiceAndEffect = 5,
};

// Names of the mode values for state dumps and reports ("story", "choice",
// ...); a value with no name gives "unknown".
std::string_view scene_mode_name(int);
std::string_view overlay_name(int);
std::string_view dialog_kind_name(int);
std::string_view panel_kind_name(int);
std::string_view text_wait_name(int);
std::string_view blocking_visual_name(int);

}  // namespace quor
