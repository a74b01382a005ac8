一行目
@SELECT
{
<a
}
二行目

