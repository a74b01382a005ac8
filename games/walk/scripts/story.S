; The story: Mina, a choice, and back to the title.
@BG BG_ROOM,2
@SPR MINA,1
>ミナ
「ようこそ。Sキーでいつでもセーブできます。」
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
@JMP stitle
