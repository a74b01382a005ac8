// The window menu's game entries follow the save lock, the open overlay
// screen and the kind of screen that asks.
#include <gtest/gtest.h>

#include "kit/sjis.h"
#include "state/menu_items.h"

namespace quor {
namespace {

TEST(MenuItems, SaveLockOverlayAndScreenDecideEachEntry) {
  struct Case {
    int lock, overlay, screen;
    bool save, load, settings_and_quit;
  } cases[] = {
      {0, kOverlayNone, kMenuFree, true, true, true},
      {1, kOverlayNone, kMenuFree, false, true, true},
      {2, kOverlayNone, kMenuFree, false, false, true},
      {3, kOverlayNone, kMenuFree, false, false, false},
      {4, kOverlayNone, kMenuFree, true, true, true},  // values past 3 lock nothing
      {0, kOverlayNone, 1, false, true, true},
      {0, kOverlayNone, kMenuViewer, false, false, true},
      {0, kOverlayNone, kMenuScreenOpen, false, false, false},
      {0, kOverlayNone, 5, true, true, true},  // other screen types lock nothing
      {0, kOverlaySettings, kMenuFree, false, false, false},
  };
  kit::Kit kit;
  const char* captions[] = {"セーブ", "ロード", "設定", "終了"};
  for (const char* caption : captions) kit::menu_add(kit, "", kit::sjis(caption));
  for (const Case& c : cases) {
    VariableBanks vars;
    EngineState state;
    system_variable(vars, kSaveLockVariable) = c.lock;
    state.overlay = c.overlay;
    update_menu_items(kit, vars, state, c.screen);
    std::vector<bool> enabled;
    for (const kit::MenuEntry& entry : kit.menu.entries) enabled.push_back(entry.enabled);
    EXPECT_EQ(enabled, (std::vector<bool>{c.save, c.load, c.settings_and_quit, c.settings_and_quit}))
        << "lock " << c.lock << ", overlay " << c.overlay << ", screen " << c.screen;
  }
}

}  // namespace
}  // namespace quor
