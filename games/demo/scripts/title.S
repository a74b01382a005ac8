; Title: waits for a click, then starts the story.
!S1 = 0
:top
@BG TITLE,2
; The stars theme; it goes on if it already plays.
@MUSIC 3
@CLICK
!S1 = 1
@JMP story
