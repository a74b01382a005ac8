#pragma once
// Saved games and the system save, in the save folder:
//   "save00.sav"  the system save: read marks, gallery marks, global flags
//                 and the settings (G bank), with a checksum;
//   "saveNN.sav"  slot NN (1-100; "save100.sav"): one saved game.
// Slots 1-80 are the player's, 81-90 the quick saves and 91-100 the
// automatic saves, newest first. Every write goes to a temporary file that
// is synced and renamed over its target, so a crash leaves each file as it
// was or complete. Save files are outside input: a damaged one is refused
// with a report and changes nothing.
#include <string>

namespace quor {

struct Engine;

// Where saves go: `--save-dir` when given, else "save" in the game folder,
// else (a folder the player cannot write) $XDG_DATA_HOME/quor/<game>/save.
// Creates the folder; returns it.
std::string choose_save_folder(Engine&, const std::string& requested);
// The file of a slot (0 the system save).
std::string slot_path(const Engine&, int slot);

// Writes the system save (merging the marks with the file's).
void write_system_save(Engine&);
// Reads it at start-up: marks merged in, the settings replaced; a missing
// or damaged file gives cleared marks and default settings.
void read_system_save(Engine&);

// 0: the system save only; 1-100: the system save and the slot, only while
// a story is played. 0 when written, -1 when not.
int save_game(Engine&, int slot);
// 0: the system save only; 1-100: the system save, then the game of the
// slot. 0 when a game was loaded, -1 when not (no file, a damaged file).
int load_game(Engine&, int slot);
// Slots 81-90 move down and the new save is 81, only while a story is
// played; 0 when it was written, -1 when not.
int quick_save(Engine&);
void quick_load(Engine&);  // slot 81
// The automatic save of a choice or click map being opened (its block
// counts as open): slots 91-100 as the quick saves, while a story is played
// and not save-locked.
void auto_save(Engine&);

// Reads the exists flags and summaries of every slot from the folder.
void refresh_slot_index(Engine&);
// A slot's thumbnail (the configuration's thumbnail size) into a memory
// image; false when the slot has none or it cannot be read.
bool read_thumbnail(Engine&, int slot, int image);
// File operations of the save screen, each safe against a crash midway.
bool delete_save(Engine&, int slot);
bool copy_save(Engine&, int from, int to);   // replaces `to`
bool move_save(Engine&, int from, int to);   // swaps when `to` exists

}  // namespace quor
