#RULE_MAP_OLD
; Click maps of the demo game. "NAME:" starts a map and a line ":" ends it.
; The GRA line gives the base picture, the picture the areas light up from,
; and no extra picture. Then one line per option line of the CLICKMAP
; block, in order: "*,x1,y1,x2,y2" makes the option's area, the lit pixels
; taken from the same place in the second picture.
HILLMAP:
GRA:MAP_HILL,MAP_HILL_LIT,0
*,120,120,420,420
*,520,380,820,620
*,900,160,1180,520
:

; The title menu: the story, the gallery, the recollection, the music room,
; and the opening movie in the top right corner.
TITLEMENU:
GRA:TITLE_MENU,TITLE_MENU_LIT,0
*,520,570,760,630
*,330,645,530,690
*,540,645,740,690
*,750,645,950,690
*,1060,24,1260,69
:
