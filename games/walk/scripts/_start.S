; The first script the engine runs: a fresh game, then the title.
@GAMEINIT
@JMP stitle
