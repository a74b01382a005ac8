; Title: the title picture, then its menu (a click map of five buttons):
; the story, the gallery, the scene recollection, the music room and the
; opening movie. The engine's back-to-title answer starts this script too,
; so it begins on an empty page; leaving a view comes back to the menu.
!S1 = 0
@CLS
:top
@BG TITLE,2
; The stars theme; it goes on if it already plays.
@MUSIC 3
; A moment on the title before its menu appears.
@SLEEP 200
@CLICKMAP titlemenu
{
<はじめから
	; The viewer locks saving when it closes: the story starts unlocked.
	!S0 = 0
	!S1 = 1
	@JMP story
<CG鑑賞
	@VIEWER 1
<回想
	@VIEWER 2
<音楽鑑賞
	@VIEWER 3
<オープニング
	; The opening movie (qx_anim/OPENING.WEBM) over the whole screen, the
	; title theme silent meanwhile; a click ends it early.
	@MUSIC 0
	@ANIM OPENING.WEBM
}
@GO top
