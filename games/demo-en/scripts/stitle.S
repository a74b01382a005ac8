; Title: the title picture, then its menu (a click map of four buttons):
; the story, the gallery, the scene recollection and the music room. The
; engine's back-to-title answer starts this script too, so it begins on an
; empty page; leaving a view comes back to the menu.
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
<New game
	; The viewer locks saving when it closes: the story starts unlocked.
	!S0 = 0
	!S1 = 1
	@JMP story
<Gallery
	@VIEWER 1
<Recollection
	@VIEWER 2
<Music room
	@VIEWER 3
}
@GO top
