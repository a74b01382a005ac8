; The story's first scene.
@BG BG_HILL,2
@MUSIC 1
坂の上の小さな郵便局に、今日も手紙が届いた。\
=
「これは……十年前の消印？」\
=
宛名は、わたしの名前だった。
\
; The picture tour: backgrounds, sprites, objects and effects.
@CALL scenes
; The story goes on: voices, ruby, a menu and a click map.
@CALL story1
; The end: back to the title.
@WIN_CLOSE
@JMP title
