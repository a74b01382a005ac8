#pragma once
// The system screens' entry in the start-up list: registers their script
// commands and sets the services they offer to the modules below them.

namespace quor {

struct Engine;

void start_screens(Engine&);

}  // namespace quor
