; fib with registers and the constant pool, fact with a local variable
ConstantPool "fib", "trace", "i"
DefineFunction2 "fib" regs=2 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 n) {
 Push r:1, 2
 Less2
 Not
 If recurse
 Push r:1
 Return
recurse:
 Push r:1
 Decrement
 Push 1, c:0
 CallFunction
 Push r:1, 2
 Subtract
 Push 1, c:0
 CallFunction
 Add2
 Return
}
DefineFunction "fact" (n) {
 Push "n"
 GetVariable
 Push 1
 Greater
 If more
 Push 1
 Return
more:
 Push "n"
 GetVariable
 Push "n"
 GetVariable
 Decrement
 Push 1, "fact"
 CallFunction
 Multiply
 Return
}
Push c:2, 0
SetVariable
loop:
Push c:2
GetVariable
Push 16
Less2
Not
If done
Push c:2
GetVariable
Push 1, c:0
CallFunction
Push 1, c:1
CallFunction
Pop
Push c:2
GetVariable
Push 1, "fact"
CallFunction
Push 1, c:1
CallFunction
Pop
Push c:2, c:2
GetVariable
Increment
SetVariable
Jump loop
done:
