; fib(25) as a compiler writes it: the pool, a DefineFunction2 with its
; argument in a register and nothing preloaded.
ConstantPool "fib", "result"
DefineFunction2 "fib" regs=2 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 n) {
 Push r:1, 2
 Less2
 Not
 If recurse
 Push r:1
 Return
recurse:
 Push r:1, 1
 Subtract
 Push 1, c:0
 CallFunction
 Push r:1, 2
 Subtract
 Push 1, c:0
 CallFunction
 Add2
 Return
}
Push c:1, 25, 1, c:0
CallFunction
SetVariable
