; Title: waits for a click, then starts the story. The engine's back-to-title
; answer starts this script too, so it begins on an empty page.
!S1 = 0
@CLS
:top
@BG TITLE,2
; The stars theme; it goes on if it already plays.
@MUSIC 3
@CLICK
!S1 = 1
@JMP story
