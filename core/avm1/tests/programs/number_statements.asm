; statements that assign numbers made of variables, operands and arithmetic
; (as compilers emit them on the timeline, in a function's locals and in its
; registers), run twice over values at their edges and of other kinds, so
; that the later runs take them whole where every value is a number (one
; of them as deep as a statement's stack of numbers goes)
ConstantPool "xs", "k", "x", "a", "b", "c", "d", "e", "f", "pass", " ", "regs", "locals", "s", "t", "g"
Push 15, "a", true, "5", 33, 0, Infinity, NaN, -2147483649, 4294967301, -0.5, 2.5, -7, 7, 14
InitArray
StoreRegister 0
Pop
Push c:0, r:0
SetVariable
DefineFunction2 "regs" regs=4 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 x) {
 Push 0
 StoreRegister 2
 Pop
 Push 3
 StoreRegister 3
 Pop
 Push r:2
 Push r:1
 Push 3
 BitAnd
 Add2
 StoreRegister 2
 Pop
 Push r:3, r:1
 Multiply
 Push r:2
 Subtract
 Increment
 StoreRegister 3
 Pop
 Push r:2, " ", r:3
 Add2
 Add2
 Return
}
DefineFunction "locals" (x) {
 Push c:13, 1
 DefineLocal
 Push c:14, 0
 DefineLocal
 Push c:13, c:13
 GetVariable
 Push c:2
 GetVariable
 Push 7
 BitAnd
 Add2
 SetVariable
 Push c:14, c:2
 GetVariable
 Push 3
 Modulo
 Push c:13
 GetVariable
 Push 1
 BitLShift
 BitOr
 SetVariable
 Push c:13
 GetVariable
 Push " ", c:14
 GetVariable
 Add2
 Add2
 Return
}
Push c:9, 0
SetVariable
passes:
Push c:9
GetVariable
Push 2
Less2
Not
If done
Push c:1, 0
SetVariable
top:
Push c:1
GetVariable
Push c:0
GetVariable
Push "length"
GetMember
Less2
Not
If next
Push c:2, c:0
GetVariable
Push c:1
GetVariable
GetMember
SetVariable
; a = x + 1
Push c:3, c:2
GetVariable
Push 1
Add2
SetVariable
; b = (x & 7) + x % 3
Push c:4, c:2
GetVariable
Push 7
BitAnd
Push c:2
GetVariable
Push 3
Modulo
Add2
SetVariable
; c = ((x | 1) ^ (k << 2)) - (x >> 1)
Push c:5, c:2
GetVariable
Push 1
BitOr
Push c:1
GetVariable
Push 2
BitLShift
BitXor
Push c:2
GetVariable
Push 1
BitRShift
Subtract
SetVariable
; d = x * -1 + 0
Push c:6, c:2
GetVariable
Push -1
Multiply
Push 0
Add2
SetVariable
; e = x + k + 1 (by Increment), f = a - b * c
Push c:7, c:2
GetVariable
Push c:1
GetVariable
Add2
Increment
SetVariable
Push c:8, c:3
GetVariable
Push c:4
GetVariable
Push c:5
GetVariable
Multiply
Subtract
SetVariable
Push c:15, c:2
GetVariable
Push c:1
GetVariable
Push c:2
GetVariable
Push c:1
GetVariable
Push c:2
GetVariable
Push c:1
GetVariable
Push 1
BitOr
Modulo
Add2
Multiply
Subtract
Subtract
SetVariable
Push c:3
GetVariable
Push c:10, c:4
GetVariable
Add2
Add2
Push c:10, c:5
GetVariable
Add2
Add2
Push c:10, c:6
GetVariable
Add2
Add2
Push c:10, c:7
GetVariable
Add2
Add2
Push c:10, c:8
GetVariable
Add2
Add2
Push c:10, c:2
GetVariable
Push 1, c:11
CallFunction
Add2
Add2
Push c:10, c:2
GetVariable
Push 1, c:12
CallFunction
Add2
Add2
Push c:10, c:15
GetVariable
Add2
Add2
Trace
Push c:1, c:1
GetVariable
Increment
SetVariable
Jump top
next:
Push c:9, c:9
GetVariable
Increment
SetVariable
Jump passes
done:
