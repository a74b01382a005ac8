#RULE_VIEWER
; The demo game's viewer: the gallery (view 1), the scene recollection
; (view 2) and the music room (view 3). The title menu opens them with
; VIEWER 1, 2 and 3; the mode buttons below switch between them.
; Rectangles are x1,y1,x2,y2 (x2 and y2 not included); pictures are drawn
; by quor-demo-assets (tools/quor-demo-assets/viewer_pictures.cpp).
:VIEW_0
{
M1:80,640,280,690
M2:300,640,500,690
M3:520,640,720,690
}
; The gallery: two pages of up to four entries, each entry the pictures it
; shows one after another. An arrow after a name pans that picture. The
; plate PLATE2 marks an entry seen only in part.
:VIEW_1
{
TYPE:0
GRA:VW_GALLERY,VW_GALLERY_LIT,VW_GALLERY_ON
PLATE:VW_PLATE
PLATE2:VW_PLATE2
SET:2
MUSIC:3
THM_SIZE:240,135
PREV:860,540,1000,590
NEXT:1040,540,1180,590
EXIT:1060,640,1220,690
PER_NUM:VW_DIGITS
PER_POS:1000,60
P1:100,536,160,584
P2:170,536,230,584
1:100,200
2:400,200
3:700,200
4:1000,200
}
{
1:BG_HILL
2:BG_STREET,BG_ROOM
3:BG_SKY,BG_SKY_FALL,CG_LETTER
4:CG_PROMISE,#HILL_NIGHT
}
{
1:BG_SCROLL_TALL↑
2:BG_SCROLL_WIDE←
3:CG_STARS
}
; The scene recollection: the story sets E1 on the hill and E2 under the
; falling stars; a scene plays from its label in story1 to the story's
; return, and the viewer comes back.
:VIEW_2
{
TYPE:1
GRA:VW_SCENES,VW_SCENES_LIT,VW_SCENES_ON
PLATE:VW_SCENE_LOCK
SET:1
MUSIC:3
THM_SIZE:320,180
EXIT:1060,640,1220,690
CAPTION:290,380,0,0
PER_NUM:VW_DIGITS
PER_POS:1000,430
P1:508,541,568,589
1:240,160
2:720,160
}
{
1:1,STORY1:HILL,The map on the hill,SC_HILL
2:2,STORY1:STARS,The night of falling stars,SC_STARS
}
; The music room: the demo's three themes.
:VIEW_3
{
TYPE:3
GRA:VW_MUSIC,VW_MUSIC_LIT,VW_MUSIC_ON
THM_SIZE:300,120
PREV:360,420,480,470
PLAY:500,420,620,470
PAUSE:640,420,760,470
NEXT:780,420,900,470
EXIT:1060,640,1220,690
1:160,200
2:490,200
3:820,200
}
