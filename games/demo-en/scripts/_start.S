; The demo game starts here: set up the game state, then go to the title.
!S1 = 0
@GAMEINIT
@JMP stitle
