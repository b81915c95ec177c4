; parameters waiting in the call's frame, read by name call after call: a
; name given twice (the last wins), a parameter named like a timeline
; variable, fewer arguments than parameters, a call whose arguments are made
; midway, two functions with the same names in other places
DefineFunction "dup" (a, a) {
 Push "a"
 GetVariable
 Return
}
Push "line", ""
SetVariable
Push "i", 0
SetVariable
top1:
Push "i"
GetVariable
Push 4
Less2
Not
If done1
Push "line", "line"
GetVariable
Push "i"
GetVariable
Push 10
Multiply
Push "i"
GetVariable
Push 2, "dup"
CallFunction
Add2
Push " "
Add2
SetVariable
Push "i", "i"
GetVariable
Increment
SetVariable
Jump top1
done1:
Push "line"
GetVariable
Trace
Push "n", 100
SetVariable
DefineFunction "inc" (n) {
 Push "n"
 GetVariable
 Push 1
 Add2
 Return
}
Push "line", ""
SetVariable
Push "i", 0
SetVariable
top2:
Push "i"
GetVariable
Push 4
Less2
Not
If done2
Push "line", "line"
GetVariable
Push "i"
GetVariable
Push 1, "inc"
CallFunction
Add2
Push " "
Add2
SetVariable
Push "i", "i"
GetVariable
Increment
SetVariable
Jump top2
done2:
Push "line"
GetVariable
Push "n"
GetVariable
Add2
Trace
DefineFunction "pair" (x, y) {
 Push "x"
 GetVariable
 Push ":"
 Add2
 Push "y"
 GetVariable
 TypeOf
 Add2
 Return
}
Push "line", ""
SetVariable
Push "i", 0
SetVariable
top3:
Push "i"
GetVariable
Push 3
Less2
Not
If done3
Push "line", "line"
GetVariable
Push "i"
GetVariable
Push 1
Equals2
If one3
Push "i"
GetVariable
Push 1
Add2
Push "i"
GetVariable
Push 2, "pair"
CallFunction
Jump called3
one3:
Push "i"
GetVariable
Push 1, "pair"
CallFunction
called3:
Add2
Push " "
Add2
SetVariable
Push "i", "i"
GetVariable
Increment
SetVariable
Jump top3
done3:
Push "line"
GetVariable
Trace
DefineFunction "late" (a) {
 Push "a"
 GetVariable
 Push 1
 Greater
 Not
 If small
 Push "a"
 GetVariable
 Push "arguments"
 GetVariable
 Push "length"
 GetMember
 Add2
 Push "a"
 GetVariable
 Add2
 Return
small:
 Push "a"
 GetVariable
 Push "a"
 GetVariable
 Add2
 Return
}
Push "line", ""
SetVariable
Push "i", 0
SetVariable
top4:
Push "i"
GetVariable
Push 4
Less2
Not
If done4
Push "line", "line"
GetVariable
Push 7
Push "i"
GetVariable
Push 2, "late"
CallFunction
Add2
Push " "
Add2
SetVariable
Push "i", "i"
GetVariable
Increment
SetVariable
Jump top4
done4:
Push "line"
GetVariable
Trace
DefineFunction "xy" (x, y) {
 Push "y"
 GetVariable
 Push "x"
 GetVariable
 Subtract
 Return
}
DefineFunction "yx" (y, x) {
 Push "y"
 GetVariable
 Push "x"
 GetVariable
 Subtract
 Return
}
Push "line", ""
SetVariable
Push "i", 0
SetVariable
top5:
Push "i"
GetVariable
Push 3
Less2
Not
If done5
Push "line", "line"
GetVariable
Push 10
Push "i"
GetVariable
Push 2, "xy"
CallFunction
Add2
Push ","
Add2
Push 10
Push "i"
GetVariable
Push 2, "yx"
CallFunction
Add2
Push " "
Add2
SetVariable
Push "i", "i"
GetVariable
Increment
SetVariable
Jump top5
done5:
Push "line"
GetVariable
Trace
