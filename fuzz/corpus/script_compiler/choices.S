Message before switch
@SWITCH
{
<(V1=0)
	ゼロ
●(V1=1)one
	{
	<inner
	}
 <blank-indented
}
Click
@CLICKMAP map01
	{
	<a
	<b
	}
@SELECT V7
{
<x
<y
}
