; The letters on the hill: the demo game's story in the message window, with
; speakers, voices (by command, which the backlog keeps with the page, and in
; the text), ruby, in-text commands (effects, waits, speed, a face),
; the hanging indent and line breaking of long lines, a menu whose options
; depend on earlier choices, and a click map. Called from the story script;
; returns to it at the end.
!V10 = 0
!F5 = 0
; The save title: the second line of a saved game's summary.
@TITLE 差出人のない手紙
@BG BG_STREET,1
@MUSIC 2
@SPR HARUKA,1
>$0
「また、郵便受けに手紙が入ってる……」
[SE SE_STEP]坂の上の[~ゆうびんう]郵便受けには、今朝もまた差出人のない手紙が一通だけ入っていた。\
封筒は薄い水色で、角がほんの少し折れている。
誰が書いたのかは分からない。けれど、文字の癖にはどこか見覚えがあった。
@SPR HARUKA,MINATO,1
>$1
@CV V_MI001
「ねえ、それ、開けないの？　よかったら、俺も一緒に見ていい？」
>$0
@CV V_HA001
「だめ。[W 500]……たぶん」
二人は並んで坂を下りはじめた。夕方の光が、アスファルトを橙色に染めている。\
商店街の入り口では、八百屋のおばさんが大きな声で客を呼んでいた。
[S 4]通りの向こうに、古い時計台が見える。[S 0]針は五時十五分を指したまま、もう何年も動いていない。
>$1
「あの時計、いつ止まったんだっけ」
>$0
「小学校の卒業式の日。覚えてない？」[=]「雨が降ってたよね」
@BG BG_ROOM,2
@SPR MINATO,1
[FACE FACE_HARUKA]家に着くと、＄０は机の上に封筒を置いた。\
しばらく眺めてから、ペーパーナイフで端を切る。
中から出てきたのは、便箋が一枚と、押し花の[~しおり]栞だった。
便箋には、たった一行だけ書かれていた。
; The letter's words in the second, sepia frame; the gallery keeps the letter.
@GRA_ENTRY CG_LETTER
@SPECIAL 1
――星の降る夜に、坂の上で待っています。
@SPECIAL 0
>$0
[FACE FACE_HARUKA_BLUSH][CV V_HA002]「星の降る夜って……いつのこと？」[U CV]
押し花は、小さな青い花だった。名前は知らない。けれど、どこかで見たことがあるような気がした。
@BG BG_STREET,1
@SPR HARUKA,MINATO,1
どこへ行こう？
@SELECT
{
<坂の上の公園へ
	!V10 = 1
	!F5 = 1
	>$1
	「公園か。流星群、来週あたりに見えるらしいよ」
<図書室へ花の名前を調べに
	!V10 = 2
	>$0
	「図鑑を探せば、きっと分かるはず」
<家に帰る
	!V10 = 3
	>$0
	「今日は、もう帰ろう」
}
@IF V10 = 3
{
	[SE SE_DOOR]玄関の扉を閉めると、家の中はしんと静まりかえっていた。
}
; The street theme fades out on the way up the hill. The scene
; recollection replays from here (E1) and from the stars (E2).
:hill
!E1 = 1
@TITLE 星の降る坂の上で
@MUSIC -20
@BG #HILL_NIGHT,2
@SPR MINATO,1
>$1
「ほら、ここからだと町が全部見えるんだ」
地図のどこを調べる？
@CLICKMAP hillmap
{
<時計台
	!V11 = 1
	時計台の文字盤には、細いひびが走っていた。
<ベンチ
	!V11 = 2
	ベンチの上に、青い押し花の栞がひとつ落ちていた。
<(F5=1)街灯
	!V11 = 3
	街灯の下で、誰かが空を見上げて立っていた。
}
@WIN_CLOSE
:stars
!E2 = 1
@SLEEP 300
@BG BG_SKY_FALL,2
@MUSIC 3
@WIN_OPEN
夜空に、最初の流れ星が一筋、白い線を引いた。\
続けて、二つ、三つと、光の粒が降りそそぐ。
>$0
[SE SE_CHIME]「忘れないで、って……そういう意味だったんだね」
@CLS
@SPR
@RETURN
