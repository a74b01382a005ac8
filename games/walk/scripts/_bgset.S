#RULE_BG
; Background sets: none yet, plain pictures do.
