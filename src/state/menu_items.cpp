/*
 * Reduces the save lock, the open overlay and the asking screen to three answers and applies them
 * to the window menu, where settings and quit share one. A lock outside 1-3 blocks nothing.
 */
#include "state/menu_items.h"

#include "kit/sjis.h"

namespace quor {

void update_menu_items(kit::Kit& kit, const VariableBanks& vars, const EngineState& s, int screen) {
  const int lock = system_variable(vars, kSaveLockVariable);
  const bool free = s.overlay == kOverlayNone;
  const bool save = free && (lock < 1 || lock > 3) && (screen < 1 || screen > 3);
  const bool load = free && lock != 2 && lock != 3 && screen != 2 && screen != 3;
  const bool rest = free && lock != 3 && screen != 3;
  kit::menu_enable(kit, kit::sjis("セーブ"), save);
  kit::menu_enable(kit, kit::sjis("ロード"), load);
  kit::menu_enable(kit, kit::sjis("設定"), rest);
  kit::menu_enable(kit, kit::sjis("終了"), rest);
}

}  // namespace quor
