#RULE_VIEWER
; The gallery (view 1): one page, one entry, the room. An entry counts as
; seen once the story has shown its picture; the exit button returns to
; the title.
:VIEW_0
{
}
:VIEW_1
{
TYPE:0
SET:1
THM_SIZE:160,120
EXIT:500,420,620,470
1:40,40
}
{
1:BG_ROOM
}
