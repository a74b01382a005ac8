#RULE
; a comment before the sections is compiled
@BG base
#RULE_SPR
a01,	10 ,20 ;; the blank before the comment stays
; dropped

b02:x//cut
#RULE_ETC
etc entry
#RULE_BG
//only a comment
#rule_spr
