; The letters on the hill, in English: the demo game's story in the message
; window, with speakers, voices, ruby above a word, in-text commands
; (effects, waits, speed, a face), line breaking at spaces, a menu whose
; options depend on earlier choices, and a click map. Called from the story
; script; returns to it at the end.
!V10 = 0
!F5 = 0
; The save title: the second line of a saved game's summary.
@TITLE A letter with no sender
@BG BG_STREET,1
@MUSIC 2
@SPR HARUKA,1
>$0
"There's another letter in the letterbox..."
[SE SE_STEP]Once again this morning, the [~yūbin-uke]letterbox at the top of the hill held a single letter with no sender.\
The envelope was pale blue, one corner slightly bent.
Who wrote it, I couldn't say. Yet something about the handwriting felt familiar.
@SPR HARUKA,MINATO,1
>$1
@CV V_MI001
"Hey, aren't you going to open it? Mind if I look too?"
>$0
@CV V_HA001
"No. [W 500]...Probably not."
The two of them started down the slope. The evening light dyed the asphalt orange.\
At the entrance to the shopping street, the greengrocer was calling out to customers.
[S 4]Across the street stood the old clock tower. [S 0]Its hands had pointed at a quarter past five for years.
>$1
"When did that clock stop, again?"
>$0
"The day we finished primary school. Don't you remember?"[=] "It was raining."
@BG BG_ROOM,2
@SPR MINATO,1
[FACE FACE_HARUKA]Back home, $0 put the envelope on the desk.\
She looked at it for a while, then slit the edge with a paper knife.
Inside were a single sheet of notepaper and a [~shiori]bookmark of pressed flowers.
On the paper, just one line was written.
; The letter's words in the second, sepia frame; the gallery keeps the letter.
@GRA_ENTRY CG_LETTER
@SPECIAL 1
— On the night the stars fall, I'll be waiting at the top of the hill.
@SPECIAL 0
>$0
[FACE FACE_HARUKA_BLUSH][CV V_HA002]"The night the stars fall... when is that?"[U CV]
The pressed flower was small and blue. I didn't know its name. Still, I felt I had seen it somewhere before.
@BG BG_STREET,1
@SPR HARUKA,MINATO,1
Where to go?
@SELECT
{
<To the park on the hill
	!V10 = 1
	!F5 = 1
	>$1
	"The park, huh. They say the meteor shower will be visible next week."
<To the library, to look up the flower
	!V10 = 2
	>$0
	"If I find the right field guide, I'm sure I'll know."
<Go home
	!V10 = 3
	>$0
	"Let's just go home today."
}
@IF V10 = 3
{
	[SE SE_DOOR]When I closed the front door, the house was completely silent.
}
; The street theme fades out on the way up the hill. The scene
; recollection replays from here (E1) and from the stars (E2).
:hill
!E1 = 1
@TITLE On top of the hill of falling stars
@MUSIC -20
@BG #HILL_NIGHT,2
@SPR MINATO,1
>$1
"Look, from here you can see the whole town."
Where on the map?
@CLICKMAP hillmap
{
<Clock tower
	!V11 = 1
	A thin crack ran across the face of the clock tower.
<Bench
	!V11 = 2
	On the bench lay a single bookmark of blue pressed flowers.
<(F5=1)Street lamp
	!V11 = 3
	Under the street lamp, someone stood looking up at the sky.
}
@WIN_CLOSE
:stars
!E2 = 1
@SLEEP 300
@BG BG_SKY_FALL,2
@MUSIC 3
@WIN_OPEN
The first shooting star drew a single white line across the night sky.\
Then two, then three: grains of light came pouring down.
>$0
[SE SE_CHIME]"Don't forget... so that's what it meant."
@CLS
@SPR
@RETURN
