; The picture tour of the demo game: backgrounds, sprites, the overlay,
; objects, every transition, shakes, sprite moves and scrolls. Waits pace it
; so that a headless run shows each step without input. Called from the
; story; returns to it at the end.

; ---- Backgrounds: a plain picture, a colour, a set with parts.
@BG BG_SKY,1
@SLEEP 300
@BG S236,2
@SLEEP 200
@BG #HILL_NIGHT,2
@SLEEP 400

; ---- Sprites: one to five, then a kept slot, an emptied slot, a placed one.
@SPR HARUKA,1
@SLEEP 300
@SPR HARUKA,MINATO,1
@SLEEP 300
@SPR HARUKA,KAI,MINATO,1
@SLEEP 300
@SPR KAI,HARUKA_SAD,MINATO,HARUKA,1
@SLEEP 300
@SPR MINATO,KAI,HARUKA,HARUKA_SAD,KAI,1
@SLEEP 400
; Draw order 3 puts the left sprites in front, 5 takes it from S55 on.
!S50 = 3
@SPR -,-,-,-,-
@SLEEP 300
!S55 = 2
!S56 = 0
!S57 = 4
!S58 = 1
!S59 = 3
!S50 = 5
@SPR -,-,-,-,-
@SLEEP 300
!S50 = 0
; Slot 1 keeps its set, slot 2 is emptied.
@SPR HARUKA_SAD,-,,1
@SLEEP 300
@SPR KAI,1
@POS_SPR 0,120,60,0
@UPDATE 1
@SLEEP 300
@BRING 1,2,SLOW
@CLRS 2
@SLEEP 200

; ---- Overlay: a picture, then a translucent colour, then off.
@BGKEEP BG_STREET,1
@SPR HARUKA,MINATO,1
@OVR OV_RAIN,1
@SLEEP 400
@OVR S36A8,1
@SLEEP 300
@OVR OFF,1
@SLEEP 200

; ---- Objects: below the sprites (pass 1) and above the window (pass 2).
@OBJECT ON
@OBJ_LOAD 0,OBJ_BUTTERFLY,1
@OBJ_LOAD 1,OBJ_LETTER,1
@OBJ_LOAD 2,OBJ_STAR,2
@OBJ_LOAD 3,OBJ_BUTTERFLY,2
@OBJ_SET 1,560,540
@OBJ 2,1100,80,200
@OBJ 3,900,420,160
!V900 = 0
@LOOP V900 < 30
{
!V900 = V900 + 1
; Operators apply left to right.
!V901 = V900 * 30 + 60
!V902 = V900 * 4
!V902 = 220 - V902
@OBJ_SET 0,V901,V902
@SLEEP 32
}
@OBJ_SET 1,OFF
@SLEEP 200
@OBJ_SET 1,ON
@SLEEP 200
@OBJ_DEL OBJ_LETTER
@SLEEP 200
@OBJ_ANIM 0,100,100
@OBJECT CLR
@CLRS 1

; ---- Every transition kind, between plain backgrounds.
@BG BG_ROOM,1
@BG BG_STREET,2
@BG BG_SKY,3
; Rule wipes 5-10 go through the last mask: a rule picture or a pattern.
@MASK RULE_DIAG
@BG BG_ROOM,5
@BG BG_STREET,6
@MASK RULE_RADIAL
@BG BG_SKY,7
@MASK RULE_BLINDS
@BG BG_ROOM,8
@MAKE_MASK 4
@BG BG_STREET,9
@MAKE_MASK 2
@BG BG_SKY,10
@MASK
; Strips, built-in patterns, interlaced columns and circles.
@BG BG_ROOM,11
@BG BG_STREET,12
@BG BG_SKY,13
@BG BG_ROOM,14
@BG BG_STREET,15
@BG BG_SKY,16
@BG BG_ROOM,17
@BG BG_STREET,18
; A timed crossfade of one second.
@BG #HILL_NIGHT,1000
; Several changes, one wipe.
@BG BG_SKY,0
@SPR HARUKA,KAI,0
@UPDATE 5
; A rule picture wipe while the script goes on.
@BG BG_ROOM,0
@MFADE 1000,RULE_RADIAL
@SLEEP 1100

; ---- Shakes: horizontal, vertical, random.
@SHAKE 0,12,60
@SHAKE 1,8,40
@SHAKE 2,16,60
@SLEEP 200

; ---- Sprite moves: in from the left, across, out to the right. A sprite
; shown again after leaving keeps its offset until a move brings it back.
@BG BG_STREET,1
@SPR HARUKA,1
@IN_SPR 0,480,100,100
@MOV_SPR 0,640,760,100
@OUT_SPR 0,480,1100,100
@SLEEP 200
@SPR HARUKA,1
@SLEEP 300
@MOV_SPR 0,480,460,100
@SLEEP 300

; ---- Scrolls: a tall picture ending on its top, a wide one on its right.
@SCROLL BG_SCROLL_TALL,0,3
@SLEEP 300
@SCROLL BG_SCROLL_WIDE,3,4
@SLEEP 300
@BG BG_SKY,1
@SLEEP 200
@END
