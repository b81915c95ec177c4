; strings: joining, lengths, pieces, comparisons, character codes and
; conversions between strings and numbers
Push "s", "Hello, ", "world"
StringAdd
SetVariable
Push "s"
GetVariable
Push 1, "trace"
CallFunction
Pop
Push "s"
GetVariable
StringLength
Push 1, "trace"
CallFunction
Pop
Push "s"
GetVariable
Push 8, 5
StringExtract
Push 1, "trace"
CallFunction
Pop
Push "s"
GetVariable
Push 1, 5
StringExtract
Push "Hello"
StringEquals
Push 1, "trace"
CallFunction
Pop
Push "apple", "banana"
StringLess
Push 1, "trace"
CallFunction
Pop
Push "10", "9"
Less2
Push 1, "trace"
CallFunction
Pop
Push "10", 10
Equals2
Push 1, "trace"
CallFunction
Pop
Push "abc"
CharToAscii
Push 1, "trace"
CallFunction
Pop
Push 72
AsciiToChar
Push 105
AsciiToChar
StringAdd
Push 1, "trace"
CallFunction
Pop
Push 1, 2
Add2
Push "3"
Add2
Push 1, "trace"
CallFunction
Pop
Push "1", 2
Add2
Push 3
Add2
Push 1, "trace"
CallFunction
Pop
Push "5", "4"
Multiply
Push 1, "trace"
CallFunction
Pop
Push "x", 1, 2
Add2
Add2
Push 1, "trace"
CallFunction
Pop
Push 12345678
ToString
Push 1, "trace"
CallFunction
Pop
Push 0, "7"
Subtract
Push 1, "trace"
CallFunction
Pop
Push "built", ""
SetVariable
Push "i", 0
SetVariable
loop:
Push "i"
GetVariable
Push 5
Less2
Not
If done
Push "built", "built"
GetVariable
Push "i"
GetVariable
Add2
SetVariable
Push "i", "i"
GetVariable
Increment
SetVariable
Jump loop
done:
Push "built"
GetVariable
Push 1, "trace"
CallFunction
Pop
Push "a", 1
Add2
TypeOf
Push 1, "trace"
CallFunction
Pop
Push "Z", "a"
Less2
Push 1, "trace"
CallFunction
Pop
