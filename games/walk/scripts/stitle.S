; The title: the room, the music, and a menu of three. The engine's
; "back to the title" answer starts this script too. S1 is the play state:
; 0 on the title (no saving, no skipping), 1 in the story.
!S1 = 0
@CLS
:top
@BG BG_ROOM,2
@MUSIC 1
@SELECT
{
<はじめから
	!S1 = 1
	@JMP story
<ギャラリー
	@VIEWER 1
<おわり
	@EXITGAME
}
@GO top
