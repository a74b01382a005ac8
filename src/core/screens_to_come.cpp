#include "core/screens_to_come.h"

#include <string>

#include "script/compiled.h"
#include "script/debug.h"

namespace quor {
namespace {

struct ScreenToCome {
  RecordKind kind;
  const char* command;
  const char* missing;   // what the report says is not there yet (UTF-8)
  int ends;              // kStepYield or kStepContinue, as the built command will
};

constexpr ScreenToCome kScreensToCome[] = {
    {RecordKind::viewer, "VIEWER", "鑑賞画面", kStepYield},
    {RecordKind::gra_entry, "GRA_ENTRY", "CG鑑賞の記録", kStepContinue},
};

const ScreenToCome* screen_of(std::uint8_t kind) {
  for (const ScreenToCome& s : kScreensToCome)
    if (static_cast<std::uint8_t>(s.kind) == kind) return &s;
  return nullptr;
}

int screen_not_built(Engine& e, const CommandRecord& r) {
  const ScreenToCome* screen = screen_of(r.kind);
  if (screen == nullptr) return kStepContinue;  // registered only for the kinds above
  if (!e.screens_to_come.reported.test(r.kind)) {
    e.screens_to_come.reported.set(r.kind);
    report_script_error(e, std::string(screen->command) + ": " + screen->missing + "はまだない");
  }
  return screen->ends;
}

}  // namespace

void register_screens_to_come(CommandTable& table) {
  for (const ScreenToCome& screen : kScreensToCome) set_handler(table, screen.kind, screen_not_built);
}

}  // namespace quor
