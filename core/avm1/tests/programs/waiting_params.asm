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
; a parameter's number with a pushed operand (n - 1, n & 7, n % 3), a
; number one call and a string the next at the same ops, more arguments
; than parameters; the names pooled, as the compilers write them (the
; calls then take the action loop's cached paths)
ConstantPool "ops", "n", "m", "arguments", "length", "line", "i", "P", "P.prototype", "k", "sum", "a", "b", "this", "p"
DefineFunction "ops" (n, m) {
 Push c:1
 GetVariable
 Push 1
 Subtract
 Push ","
 Add2
 Push c:1
 GetVariable
 Push 7
 BitAnd
 Add2
 Push ","
 Add2
 Push c:1
 GetVariable
 Push 3
 Modulo
 Add2
 Push ","
 Add2
 Push c:2
 GetVariable
 TypeOf
 Add2
 Return
}
Push c:5, ""
SetVariable
Push c:6, 0
SetVariable
top6:
Push c:6
GetVariable
Push 3
Less2
Not
If done6
Push c:5, c:5
GetVariable
Push c:6
GetVariable
Push 4
Multiply
Push 1
Add2
Push 1, c:0
CallFunction
Add2
Push " "
Add2
Push 2, c:6
GetVariable
Push "1", c:6
GetVariable
Add2
Push 3, c:0
CallFunction
Add2
Push " "
Add2
SetVariable
Push c:6, c:6
GetVariable
Increment
SetVariable
Jump top6
done6:
Push c:5
GetVariable
Trace
; the same parameters waiting in a prototype method called in a loop, with
; this, fewer and more arguments than parameters
DefineFunction "P" () {
}
Push c:8
GetVariable
Push c:9, 5
SetMember
Push c:8
GetVariable
Push c:10
DefineFunction (a, b) {
 Push c:13
 GetVariable
 Push c:9
 GetMember
 Push c:11
 GetVariable
 Add2
 Push ":"
 Add2
 Push c:12
 GetVariable
 TypeOf
 Add2
 Return
}
SetMember
Push c:14, 0, c:7
NewObject
SetVariable
Push c:5, ""
SetVariable
Push c:6, 0
SetVariable
top7:
Push c:6
GetVariable
Push 3
Less2
Not
If done7
Push c:5, c:5
GetVariable
Push c:6
GetVariable
Push 1, c:14
GetVariable
Push c:10
CallMethod
Add2
Push " "
Add2
Push c:6
GetVariable
Push c:6
GetVariable
Push c:6
GetVariable
Push 3, c:14
GetVariable
Push c:10
CallMethod
Add2
Push " "
Add2
SetVariable
Push c:6, c:6
GetVariable
Increment
SetVariable
Jump top7
done7:
Push c:5
GetVariable
Trace
