; The story's first scene. The player names the heroine first (an empty
; name keeps the default one); the story calls her by that name, character
; name 0.
@BG BG_HILL,2
@MUSIC 1
@SETNAME
坂の上の小さな郵便局に、今日も手紙が届いた。\
=
「これは……十年前の消印？」\
=
宛名は、わたしの名前――＄０だった。
\
; The picture tour: backgrounds, sprites, objects and effects.
@CALL scenes
; The story goes on: voices, ruby, a menu and a click map.
@CALL story1
; The end: the staff roll, its lines centred on the screen, one every one and
; a half seconds, over the falling stars and then the hill, where the story
; began. Inside the roll every record takes a frame, so no comments there;
; each line ends with the continuation mark, and a full-width space is an
; empty line. The last lines rise up the screen while the roll fades out.
@WIN_CLOSE
@BG S000,2
@ROLLMODE 1,640,1500
@BG BG_SKY_FALL,0
星降る坂の手紙\
　\
Script\
坂上　灯\
　\
Pictures\
青柳　澄\
@BG BG_HILL,0
　\
Music\
夜野　奏\
　\
Cast\
＄０　＄１\
　\
Quor Demo Works\
　\
　\
　\
　\
@ROLLMODE 0
; Back to the title.
@JMP stitle
