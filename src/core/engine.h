#pragma once
// The Engine: one record per subsystem plus the kit it draws through. Tests
// build a fresh Engine on a headless kit; the program builds one on SDL.
#include <string>

#include "graphics/graphics_state.h"
#include "core/core_state.h"
#include "kit/host.h"
#include "kit/kit.h"
#include "resources/archive.h"
#include "resources/config.h"
#include "resources/text_language.h"
#include "script/commands.h"
#include "script/debug.h"
#include "script/dot_font.h"
#include "script/interpreter_state.h"
#include "player/backlog_state.h"
#include "player/player_state.h"
#include "player/save_screen_state.h"
#include "player/settings_state.h"
#include "screens/screens_state.h"
#include "script/services.h"
#include "sound/sound_state.h"
#include "state/state.h"
#include "state/variables.h"
#include "text/text_state.h"
#include "viewer/viewer_state.h"

namespace quor {

// Choices made by whoever starts the engine (program arguments, tests).
struct EngineOptions {
  std::string game_dir;       // empty: the current directory (or the registry's install folder)
  std::string registry_path;  // empty: the default registry file
  bool debug = false;         // keep and print error reports, write "ERR_LOG.TXT" at the end
  bool single_instance = true;
  std::string scramble_key;   // empty: the default key of script archives
  std::string save_dir;       // empty: "save" in the game folder (or the user's data folder)
  std::string start_script;   // Shift_JIS; empty: "_start" (another, to try a script while writing it)
  std::string scale_filter;   // "linear", "nearest" or "integer"; empty: the registry's SCALE_FILTER
  bool reuse_frames = true;   // a frame drawn by the same calls as the last is not drawn again (kit.h)
};

// Modules keep their records here and their operations take the Engine; the
// records' headers hold data only, so including this header pulls in no
// module's functions.
struct Engine {
  explicit Engine(kit::Kit& k) : kit(k) {}
  kit::Kit& kit;
  EngineOptions options;
  EngineState state;
  CoreInput input;
  VariableBanks vars;
  GameConfig config;
  TextLanguage language;  // "quor.toml": the text mode, font and line breaking
  kit::Registry registry;
  kit::InstanceLock instance_lock;
  Archives archives;
  GraphicCache graphic_cache;
  Layers layers;
  Transition transition;
  ObjectLayer objects;
  Interpreter interpreter;
  CommandTable commands;
  Services services;
  DebugState debug;
  DotFont dot_font;
  Sound sound;
  GlyphAtlas atlas;
  Typing typing;
  MessageWindow window;
  Choices choices;
  BacklogLists backlog_lists;
  SystemPanel panel;
  Dialog dialog;
  StaffRoll roll;
  Saves saves;
  SaveScreen save_screen;
  Backlog backlog;
  Viewer viewer;
  Settings settings;
};

}  // namespace quor
