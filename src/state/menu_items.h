#pragma once
// Which of the window menu's game entries a player may choose now: "セーブ",
// "ロード", "設定" and "終了" follow the save lock (system variable 53000),
// the open overlay screen and the kind of screen that asks.
#include "kit/kit.h"
#include "state/state.h"
#include "state/variables.h"

namespace quor {

// Who asks, and what they have open.
enum MenuScreen : int {
  kMenuFree = 0,        // a screen closed, the save lock changed, a game was loaded
  kMenuViewer = 2,      // the viewer: no saving or loading
  kMenuScreenOpen = 3,  // a system screen or a blocking scroll: nothing
};

// With s the save lock and "free" meaning no overlay screen is open:
// "セーブ" when free, s is not 1-3 and `screen` is not 1-3; "ロード" when
// free, s is not 2 or 3 and `screen` is not 2 or 3; "設定" and "終了" when
// free, s is not 3 and `screen` is not 3. Entries the menu does not hold
// (full screen) are left alone.
void update_menu_items(kit::Kit&, const VariableBanks&, const EngineState&, int screen);

}  // namespace quor
