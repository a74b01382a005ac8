#RULE_BG
; Background sets of the demo game: a base picture, then parts placed on
; the screen.
#HILL_NIGHT
BG_HILL
BG_HILL_MOON,900,60
BG_HILL_TREE,80,260
BG_HILL_LAMP,1000,330
