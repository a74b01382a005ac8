#pragma once
// Pieces the save files and the saved games share.
#include <string>
#include <string_view>

namespace quor {

struct Engine;

bool valid_slot(int slot);  // 1-100
bool slot_file_exists(const Engine&, int slot);
// Reads the slot's exists flag and summary from its file again.
void note_slot(Engine&, int slot);
// A rename of one slot's file to another slot (reported when it fails),
// whose folder sync the save that follows it makes.
bool rename_slot(Engine&, int from, int to);
// Reports a save that failed or a file that was refused: `what` (UTF-8)
// followed by `detail` (a path or a reason, ASCII or Shift_JIS).
void report_save_error(Engine&, std::string_view what_utf8, std::string_view detail);

}  // namespace quor
