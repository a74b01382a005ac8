; The example game: a room, Mina, three lines, a menu of two, music.
@BG BG_ROOM,2
@MUSIC 1
@SPR MINA,1
>ミナ
「ようこそ、小さな部屋へ。」\
「ここにあるのは、背景と立ち絵と音楽だけ。」\
「それから、選択肢がひとつ。どうする？」
@SELECT
{
<お茶を飲む
	>ミナ
	「では、お茶を淹れますね。」
<外へ出る
	>ミナ
	「いい天気。少し歩きましょう。」
}
おしまい。
@EXITGAME
@JMP _start
