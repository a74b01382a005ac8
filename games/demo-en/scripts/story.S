; The story's first scene. The player names the heroine first (an empty
; name keeps the default one); the story calls her by that name, character
; name 0. The picture tour of the Japanese demo has no text and is left out.
@BG BG_HILL,2
@MUSIC 1
@SETNAME
Once again, a letter had come to the little post office at the top of the hill.\
=
"This is... a postmark from ten years ago?"\
=
It was addressed to me, $0.
\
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
Letters from the Hill of Falling Stars\
　\
Script\
Akari Sakagami\
　\
Pictures\
Sumi Aoyagi\
@BG BG_HILL,0
　\
Music\
Kanade Yoruno\
　\
Cast\
$0 and $1\
　\
Quor Demo Works\
　\
　\
　\
　\
@ROLLMODE 0
; Back to the title.
@JMP stitle
