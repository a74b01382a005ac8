; Title: waits for a click, then starts the story.
!S1 = 0
:top
@BG TITLE,2
@CLICK
!S1 = 1
@JMP story
