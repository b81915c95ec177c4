; integer and bitwise arithmetic, each result traced
ConstantPool "trace", "s", "k"
Push 5, 3
BitAnd
Push 1, c:0
CallFunction
Pop
Push 5, 3
BitOr
Push 1, c:0
CallFunction
Pop
Push 5, 3
BitXor
Push 1, c:0
CallFunction
Pop
Push 5, -1
BitXor
Push 1, c:0
CallFunction
Pop
Push 1, 31
BitLShift
Push 1, c:0
CallFunction
Pop
Push 1, 32
BitLShift
Push 1, c:0
CallFunction
Pop
Push -16, 2
BitRShift
Push 1, c:0
CallFunction
Pop
Push -16, 33
BitRShift
Push 1, c:0
CallFunction
Pop
Push 7, 3
Modulo
Push 1, c:0
CallFunction
Pop
Push -7, 3
Modulo
Push 1, c:0
CallFunction
Pop
Push 7, -3
Modulo
Push 1, c:0
CallFunction
Pop
Push 2147483647, 1
Add2
Push 1, c:0
CallFunction
Pop
Push 2147483647, 1
Add2
Push 0
BitOr
Push 1, c:0
CallFunction
Pop
Push 4294967296, 0
BitOr
Push 1, c:0
CallFunction
Pop
Push 123456789, 1000
Multiply
Push 1, c:0
CallFunction
Pop
Push 0x7fffffff, 2
Multiply
Push 1, c:0
CallFunction
Pop
Push -2147483648, 1
Subtract
Push 1, c:0
CallFunction
Pop
Push 17, 1
Divide
Push 1, c:0
CallFunction
Pop
Push 100, 250
Subtract
Push 1, c:0
CallFunction
Pop
Push 3, -7
Multiply
Push 1, c:0
CallFunction
Pop
; s = (s * 31 + k) | 0 for k = 1..100
Push c:1, 0
SetVariable
Push c:2, 1
SetVariable
loop:
Push c:2
GetVariable
Push 100
Greater
If done
Push c:1, c:1
GetVariable
Push 31
Multiply
Push c:2
GetVariable
Add2
Push 0
BitOr
SetVariable
Push c:2, c:2
GetVariable
Increment
SetVariable
Jump loop
done:
Push c:1
GetVariable
Push 1, c:0
CallFunction
Pop
