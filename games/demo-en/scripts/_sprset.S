#RULE_SPR
; Sprite sets of the demo game: a body, then its face parts placed from the
; body's top-left. A body line may carry a vertical offset.
#HARUKA
CH_A_BODY
CH_A_EYES,120,150
CH_SMILE,150,215

#HARUKA_SAD
CH_A_BODY
CH_EYES_CLOSED,120,150
CH_SAD,150,215
CH_BLUSH,95,190

#MINATO
CH_B_BODY
CH_B_EYES,120,150
CH_SMILE,150,215

#KAI
CH_C_BODY
CH_C_EYES,120,150
CH_SMILE,150,215

; Faces beside the message text: a picture and an optional part.
#FACE_HARUKA
FACE_A

#FACE_HARUKA_BLUSH
FACE_A
CH_BLUSH,55,190

#FACE_MINATO
FACE_B
