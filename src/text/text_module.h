#pragma once
// Plugging the text module into the engine: the script commands of the
// message window (WIN_OPEN, WIN_CLOSE, CLS, FACE, SPECIAL) and the services
// the interpreter and the composer call (typing, speakers, page ends,
// choices, the window block, thumbnails, rebuilding drawables).
namespace quor {

struct Engine;
struct CommandTable;

void register_text_commands(CommandTable&);
// Sets the script and graphics hooks of the text module and registers its
// commands.
void start_text_module(Engine&);

}  // namespace quor
