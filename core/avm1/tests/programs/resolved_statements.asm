; statements whose lookups hold together while nothing changes, run where
; something does change between runs: one with body over two objects in
; turn, a variable that turns into text and back, a variable deleted and
; made again in the middle of a loop, a loop condition whose bound turns into
; text, a loop variable that turns into text
ConstantPool "p", "q", "s", "i", "n", "t", "u", "v", " ", "m", "w"
Push c:0, c:2, 0, c:3, 0, 2
InitObject
SetVariable
Push c:1, c:2, 100, c:3, 0, 2
InitObject
SetVariable
DefineFunction2 "twice" regs=2 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 o) {
 Push r:1
 With {
  Push "s", "s"
  GetVariable
  Push "i"
  GetVariable
  Push 7
  BitAnd
  Add2
  SetVariable
 }
}
Push c:4, 0
SetVariable
top:
Push c:4
GetVariable
Push 6
Less2
Not
If done
Push c:0
GetVariable
Push c:3, c:4
GetVariable
SetMember
Push c:1
GetVariable
Push c:3, c:4
GetVariable
Push 3
Multiply
SetMember
Push c:4
GetVariable
Push 2
Modulo
If useq
Push c:0
GetVariable
Jump call
useq:
Push c:1
GetVariable
call:
Push 1, "twice"
CallFunction
Pop
Push c:4, c:4
GetVariable
Increment
SetVariable
Jump top
done:
Push c:0
GetVariable
Push c:2
GetMember
Push c:8
Add2
Push c:1
GetVariable
Push c:2
GetMember
Add2
Trace
Push c:5, 0
SetVariable
Push c:4, 0
SetVariable
top2:
Push c:4
GetVariable
Push 8
Less2
Not
If done2
Push c:5, c:5
GetVariable
Push c:4
GetVariable
Push 3
BitAnd
Add2
SetVariable
Push c:4
GetVariable
Push 3
Equals2
Not
If not3
Push c:5, "x"
SetVariable
not3:
Push c:4
GetVariable
Push 6
Equals2
Not
If not6
Push c:5, 5
SetVariable
not6:
Push c:5
GetVariable
Trace
Push c:4, c:4
GetVariable
Increment
SetVariable
Jump top2
done2:
Push c:6, 1
SetVariable
Push c:7, 0
SetVariable
Push c:4, 0
SetVariable
top3:
Push c:4
GetVariable
Push 6
Less2
Not
If done3
Push c:7, c:7
GetVariable
Push c:6
GetVariable
Push 2
Multiply
Add2
SetVariable
Push c:4
GetVariable
Push 2
Equals2
Not
If not2
Push c:6
Delete2
Pop
Push c:6, 10
SetVariable
not2:
Push c:4, c:4
GetVariable
Increment
SetVariable
Jump top3
done3:
Push c:7
GetVariable
Trace
Push c:9, 5
SetVariable
Push c:10, 0
SetVariable
Push c:4, 0
SetVariable
top4:
Push c:4
GetVariable
Push c:9
GetVariable
Less2
Not
If done4
Push c:10, c:10
GetVariable
Push c:4
GetVariable
Add2
SetVariable
Push c:4
GetVariable
Push 2
Equals2
Not
If not2b
Push c:9, "4"
SetVariable
not2b:
Push c:4, c:4
GetVariable
Increment
SetVariable
Jump top4
done4:
Push c:10
GetVariable
Push c:8
Add2
Push c:4
GetVariable
Add2
Trace
Push c:4, 0
SetVariable
top5:
Push c:4
GetVariable
Push 6
Less2
Not
If done5
Push c:4
GetVariable
Push 2
Equals2
Not
If not2c
Push c:4, "3"
SetVariable
not2c:
Push c:4
GetVariable
Trace
Push c:4, c:4
GetVariable
Increment
SetVariable
Jump top5
done5:
