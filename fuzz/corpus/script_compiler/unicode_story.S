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
