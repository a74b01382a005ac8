#RULE_SPR
; Sprite sets: a name, then the body picture.
#MINA
MINA
