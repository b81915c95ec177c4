; loops made only of statements on numbers (condition, body, step, the
; Jump back), which run as one while their lookups hold: on the timeline
; by pooled and literal names, in a function's locals and in its
; registers, over values at the 32-bit edges, doubles, a NaN bound, a
; count down, and a loop of 5,000 turns past many readings of the clock
ConstantPool "i", "s"
Push c:0, -20
SetVariable
Push c:1, 0
SetVariable
top_mod7_pool:
Push c:0
GetVariable
Push 5000
Less2
Not
If done_mod7_pool
Push c:1, c:1
GetVariable
Push c:0
GetVariable
Push 7
Modulo
Add2
SetVariable
Push c:0, c:0
GetVariable
Increment
SetVariable
Jump top_mod7_pool
done_mod7_pool:
Push "mod7_pool ", c:1
GetVariable
Add2
Trace
Push c:0, -10
SetVariable
Push c:1, 0
SetVariable
top_modneg_pool:
Push c:0
GetVariable
Push 50
Less2
Not
If done_modneg_pool
Push c:1, c:1
GetVariable
Push c:0
GetVariable
Push -3
Modulo
Add2
SetVariable
Push c:0, c:0
GetVariable
Increment
SetVariable
Jump top_modneg_pool
done_modneg_pool:
Push "modneg_pool ", c:1
GetVariable
Add2
Trace
Push c:0, 2147483600
SetVariable
Push c:1, 0
SetVariable
top_and_pool:
Push c:0
GetVariable
Push 2147483700
Less2
Not
If done_and_pool
Push c:1, c:1
GetVariable
Push c:0
GetVariable
Push 255
BitAnd
Add2
SetVariable
Push c:0, c:0
GetVariable
Increment
SetVariable
Jump top_and_pool
done_and_pool:
Push "and_pool ", c:1
GetVariable
Add2
Trace
Push c:0, -50
SetVariable
Push c:1, 0
SetVariable
top_xor_pool:
Push c:0
GetVariable
Push 50
Less2
Not
If done_xor_pool
Push c:1, c:1
GetVariable
Push c:0
GetVariable
Push 85
BitXor
Add2
SetVariable
Push c:0, c:0
GetVariable
Increment
SetVariable
Jump top_xor_pool
done_xor_pool:
Push "xor_pool ", c:1
GetVariable
Add2
Trace
Push c:0, -50
SetVariable
Push c:1, 0
SetVariable
top_or_pool:
Push c:0
GetVariable
Push 50
Less2
Not
If done_or_pool
Push c:1, c:1
GetVariable
Push c:0
GetVariable
Push 3
BitOr
Add2
SetVariable
Push c:0, c:0
GetVariable
Increment
SetVariable
Jump top_or_pool
done_or_pool:
Push "or_pool ", c:1
GetVariable
Add2
Trace
Push c:0, -40
SetVariable
Push c:1, 0
SetVariable
top_shl_pool:
Push c:0
GetVariable
Push 40
Less2
Not
If done_shl_pool
Push c:1, c:1
GetVariable
Push c:0
GetVariable
Push 29
BitLShift
Add2
SetVariable
Push c:0, c:0
GetVariable
Increment
SetVariable
Jump top_shl_pool
done_shl_pool:
Push "shl_pool ", c:1
GetVariable
Add2
Trace
Push c:0, -4294967300
SetVariable
Push c:1, 0
SetVariable
top_shr_pool:
Push c:0
GetVariable
Push -4294967200
Less2
Not
If done_shr_pool
Push c:1, c:1
GetVariable
Push c:0
GetVariable
Push 2
BitRShift
Add2
SetVariable
Push c:0, c:0
GetVariable
Increment
SetVariable
Jump top_shr_pool
done_shr_pool:
Push "shr_pool ", c:1
GetVariable
Add2
Trace
Push c:0, -3
SetVariable
Push c:1, 0
SetVariable
top_half_pool:
Push c:0
GetVariable
Push 40
Less2
Not
If done_half_pool
Push c:1, c:1
GetVariable
Push c:0
GetVariable
Push 1.5
Modulo
Add2
SetVariable
Push c:0, c:0
GetVariable
Push 0.5
Add2
SetVariable
Jump top_half_pool
done_half_pool:
Push "half_pool ", c:1
GetVariable
Add2
Trace
Push c:0, 0
SetVariable
Push c:1, 0
SetVariable
top_nan_pool:
Push c:0
GetVariable
Push NaN
Less2
Not
If done_nan_pool
Push c:1, c:1
GetVariable
Push c:0
GetVariable
Push 7
Modulo
Add2
SetVariable
Push c:0, c:0
GetVariable
Increment
SetVariable
Jump top_nan_pool
done_nan_pool:
Push "nan_pool ", c:1
GetVariable
Add2
Trace
Push c:0, 30
SetVariable
Push c:1, 0
SetVariable
top_down_pool:
Push c:0
GetVariable
Push -30
Greater
Not
If done_down_pool
Push c:1, c:1
GetVariable
Push c:0
GetVariable
Push 4
Modulo
Add2
SetVariable
Push c:0, c:0
GetVariable
Decrement
SetVariable
Jump top_down_pool
done_down_pool:
Push "down_pool ", c:1
GetVariable
Add2
Trace
Push "i", -20
SetVariable
Push "s", 0
SetVariable
top_mod7_literal:
Push "i"
GetVariable
Push 5000
Less2
Not
If done_mod7_literal
Push "s", "s"
GetVariable
Push "i"
GetVariable
Push 7
Modulo
Add2
SetVariable
Push "i", "i"
GetVariable
Increment
SetVariable
Jump top_mod7_literal
done_mod7_literal:
Push "mod7_literal ", "s"
GetVariable
Add2
Trace
Push "i", -10
SetVariable
Push "s", 0
SetVariable
top_modneg_literal:
Push "i"
GetVariable
Push 50
Less2
Not
If done_modneg_literal
Push "s", "s"
GetVariable
Push "i"
GetVariable
Push -3
Modulo
Add2
SetVariable
Push "i", "i"
GetVariable
Increment
SetVariable
Jump top_modneg_literal
done_modneg_literal:
Push "modneg_literal ", "s"
GetVariable
Add2
Trace
Push "i", 2147483600
SetVariable
Push "s", 0
SetVariable
top_and_literal:
Push "i"
GetVariable
Push 2147483700
Less2
Not
If done_and_literal
Push "s", "s"
GetVariable
Push "i"
GetVariable
Push 255
BitAnd
Add2
SetVariable
Push "i", "i"
GetVariable
Increment
SetVariable
Jump top_and_literal
done_and_literal:
Push "and_literal ", "s"
GetVariable
Add2
Trace
Push "i", -50
SetVariable
Push "s", 0
SetVariable
top_xor_literal:
Push "i"
GetVariable
Push 50
Less2
Not
If done_xor_literal
Push "s", "s"
GetVariable
Push "i"
GetVariable
Push 85
BitXor
Add2
SetVariable
Push "i", "i"
GetVariable
Increment
SetVariable
Jump top_xor_literal
done_xor_literal:
Push "xor_literal ", "s"
GetVariable
Add2
Trace
Push "i", -50
SetVariable
Push "s", 0
SetVariable
top_or_literal:
Push "i"
GetVariable
Push 50
Less2
Not
If done_or_literal
Push "s", "s"
GetVariable
Push "i"
GetVariable
Push 3
BitOr
Add2
SetVariable
Push "i", "i"
GetVariable
Increment
SetVariable
Jump top_or_literal
done_or_literal:
Push "or_literal ", "s"
GetVariable
Add2
Trace
Push "i", -40
SetVariable
Push "s", 0
SetVariable
top_shl_literal:
Push "i"
GetVariable
Push 40
Less2
Not
If done_shl_literal
Push "s", "s"
GetVariable
Push "i"
GetVariable
Push 29
BitLShift
Add2
SetVariable
Push "i", "i"
GetVariable
Increment
SetVariable
Jump top_shl_literal
done_shl_literal:
Push "shl_literal ", "s"
GetVariable
Add2
Trace
Push "i", -4294967300
SetVariable
Push "s", 0
SetVariable
top_shr_literal:
Push "i"
GetVariable
Push -4294967200
Less2
Not
If done_shr_literal
Push "s", "s"
GetVariable
Push "i"
GetVariable
Push 2
BitRShift
Add2
SetVariable
Push "i", "i"
GetVariable
Increment
SetVariable
Jump top_shr_literal
done_shr_literal:
Push "shr_literal ", "s"
GetVariable
Add2
Trace
Push "i", -3
SetVariable
Push "s", 0
SetVariable
top_half_literal:
Push "i"
GetVariable
Push 40
Less2
Not
If done_half_literal
Push "s", "s"
GetVariable
Push "i"
GetVariable
Push 1.5
Modulo
Add2
SetVariable
Push "i", "i"
GetVariable
Push 0.5
Add2
SetVariable
Jump top_half_literal
done_half_literal:
Push "half_literal ", "s"
GetVariable
Add2
Trace
Push "i", 0
SetVariable
Push "s", 0
SetVariable
top_nan_literal:
Push "i"
GetVariable
Push NaN
Less2
Not
If done_nan_literal
Push "s", "s"
GetVariable
Push "i"
GetVariable
Push 7
Modulo
Add2
SetVariable
Push "i", "i"
GetVariable
Increment
SetVariable
Jump top_nan_literal
done_nan_literal:
Push "nan_literal ", "s"
GetVariable
Add2
Trace
Push "i", 30
SetVariable
Push "s", 0
SetVariable
top_down_literal:
Push "i"
GetVariable
Push -30
Greater
Not
If done_down_literal
Push "s", "s"
GetVariable
Push "i"
GetVariable
Push 4
Modulo
Add2
SetVariable
Push "i", "i"
GetVariable
Decrement
SetVariable
Jump top_down_literal
done_down_literal:
Push "down_literal ", "s"
GetVariable
Add2
Trace
DefineFunction "mod7_locals" () {
 Push c:0, -20
 DefineLocal
 Push c:1, 0
 DefineLocal
 top_mod7_locals:
 Push c:0
 GetVariable
 Push 5000
 Less2
 Not
 If done_mod7_locals
 Push c:1, c:1
 GetVariable
 Push c:0
 GetVariable
 Push 7
 Modulo
 Add2
 SetVariable
 Push c:0, c:0
 GetVariable
 Increment
 SetVariable
 Jump top_mod7_locals
 done_mod7_locals:
 Push c:1
 GetVariable
 Return
}
Push "mod7_locals ", 0, "mod7_locals"
CallFunction
Add2
Trace
DefineFunction "modneg_locals" () {
 Push c:0, -10
 DefineLocal
 Push c:1, 0
 DefineLocal
 top_modneg_locals:
 Push c:0
 GetVariable
 Push 50
 Less2
 Not
 If done_modneg_locals
 Push c:1, c:1
 GetVariable
 Push c:0
 GetVariable
 Push -3
 Modulo
 Add2
 SetVariable
 Push c:0, c:0
 GetVariable
 Increment
 SetVariable
 Jump top_modneg_locals
 done_modneg_locals:
 Push c:1
 GetVariable
 Return
}
Push "modneg_locals ", 0, "modneg_locals"
CallFunction
Add2
Trace
DefineFunction "and_locals" () {
 Push c:0, 2147483600
 DefineLocal
 Push c:1, 0
 DefineLocal
 top_and_locals:
 Push c:0
 GetVariable
 Push 2147483700
 Less2
 Not
 If done_and_locals
 Push c:1, c:1
 GetVariable
 Push c:0
 GetVariable
 Push 255
 BitAnd
 Add2
 SetVariable
 Push c:0, c:0
 GetVariable
 Increment
 SetVariable
 Jump top_and_locals
 done_and_locals:
 Push c:1
 GetVariable
 Return
}
Push "and_locals ", 0, "and_locals"
CallFunction
Add2
Trace
DefineFunction "xor_locals" () {
 Push c:0, -50
 DefineLocal
 Push c:1, 0
 DefineLocal
 top_xor_locals:
 Push c:0
 GetVariable
 Push 50
 Less2
 Not
 If done_xor_locals
 Push c:1, c:1
 GetVariable
 Push c:0
 GetVariable
 Push 85
 BitXor
 Add2
 SetVariable
 Push c:0, c:0
 GetVariable
 Increment
 SetVariable
 Jump top_xor_locals
 done_xor_locals:
 Push c:1
 GetVariable
 Return
}
Push "xor_locals ", 0, "xor_locals"
CallFunction
Add2
Trace
DefineFunction "or_locals" () {
 Push c:0, -50
 DefineLocal
 Push c:1, 0
 DefineLocal
 top_or_locals:
 Push c:0
 GetVariable
 Push 50
 Less2
 Not
 If done_or_locals
 Push c:1, c:1
 GetVariable
 Push c:0
 GetVariable
 Push 3
 BitOr
 Add2
 SetVariable
 Push c:0, c:0
 GetVariable
 Increment
 SetVariable
 Jump top_or_locals
 done_or_locals:
 Push c:1
 GetVariable
 Return
}
Push "or_locals ", 0, "or_locals"
CallFunction
Add2
Trace
DefineFunction "shl_locals" () {
 Push c:0, -40
 DefineLocal
 Push c:1, 0
 DefineLocal
 top_shl_locals:
 Push c:0
 GetVariable
 Push 40
 Less2
 Not
 If done_shl_locals
 Push c:1, c:1
 GetVariable
 Push c:0
 GetVariable
 Push 29
 BitLShift
 Add2
 SetVariable
 Push c:0, c:0
 GetVariable
 Increment
 SetVariable
 Jump top_shl_locals
 done_shl_locals:
 Push c:1
 GetVariable
 Return
}
Push "shl_locals ", 0, "shl_locals"
CallFunction
Add2
Trace
DefineFunction "shr_locals" () {
 Push c:0, -4294967300
 DefineLocal
 Push c:1, 0
 DefineLocal
 top_shr_locals:
 Push c:0
 GetVariable
 Push -4294967200
 Less2
 Not
 If done_shr_locals
 Push c:1, c:1
 GetVariable
 Push c:0
 GetVariable
 Push 2
 BitRShift
 Add2
 SetVariable
 Push c:0, c:0
 GetVariable
 Increment
 SetVariable
 Jump top_shr_locals
 done_shr_locals:
 Push c:1
 GetVariable
 Return
}
Push "shr_locals ", 0, "shr_locals"
CallFunction
Add2
Trace
DefineFunction "half_locals" () {
 Push c:0, -3
 DefineLocal
 Push c:1, 0
 DefineLocal
 top_half_locals:
 Push c:0
 GetVariable
 Push 40
 Less2
 Not
 If done_half_locals
 Push c:1, c:1
 GetVariable
 Push c:0
 GetVariable
 Push 1.5
 Modulo
 Add2
 SetVariable
 Push c:0, c:0
 GetVariable
 Push 0.5
 Add2
 SetVariable
 Jump top_half_locals
 done_half_locals:
 Push c:1
 GetVariable
 Return
}
Push "half_locals ", 0, "half_locals"
CallFunction
Add2
Trace
DefineFunction "nan_locals" () {
 Push c:0, 0
 DefineLocal
 Push c:1, 0
 DefineLocal
 top_nan_locals:
 Push c:0
 GetVariable
 Push NaN
 Less2
 Not
 If done_nan_locals
 Push c:1, c:1
 GetVariable
 Push c:0
 GetVariable
 Push 7
 Modulo
 Add2
 SetVariable
 Push c:0, c:0
 GetVariable
 Increment
 SetVariable
 Jump top_nan_locals
 done_nan_locals:
 Push c:1
 GetVariable
 Return
}
Push "nan_locals ", 0, "nan_locals"
CallFunction
Add2
Trace
DefineFunction "down_locals" () {
 Push c:0, 30
 DefineLocal
 Push c:1, 0
 DefineLocal
 top_down_locals:
 Push c:0
 GetVariable
 Push -30
 Greater
 Not
 If done_down_locals
 Push c:1, c:1
 GetVariable
 Push c:0
 GetVariable
 Push 4
 Modulo
 Add2
 SetVariable
 Push c:0, c:0
 GetVariable
 Decrement
 SetVariable
 Jump top_down_locals
 done_down_locals:
 Push c:1
 GetVariable
 Return
}
Push "down_locals ", 0, "down_locals"
CallFunction
Add2
Trace
DefineFunction2 "mod7_regs" regs=3 flags=SuppressThis|SuppressArguments|SuppressSuper () {
 Push -20
 StoreRegister 1
 Pop
 Push 0
 StoreRegister 2
 Pop
 top_mod7_regs:
 Push r:1, 5000
 Less2
 Not
 If done_mod7_regs
 Push r:2
 Push r:1
 Push 7
 Modulo
 Add2
 StoreRegister 2
 Pop
 Push r:1
 Increment
 StoreRegister 1
 Pop
 Jump top_mod7_regs
 done_mod7_regs:
 Push r:2
 Return
}
Push "mod7_regs ", 0, "mod7_regs"
CallFunction
Add2
Trace
DefineFunction2 "modneg_regs" regs=3 flags=SuppressThis|SuppressArguments|SuppressSuper () {
 Push -10
 StoreRegister 1
 Pop
 Push 0
 StoreRegister 2
 Pop
 top_modneg_regs:
 Push r:1, 50
 Less2
 Not
 If done_modneg_regs
 Push r:2
 Push r:1
 Push -3
 Modulo
 Add2
 StoreRegister 2
 Pop
 Push r:1
 Increment
 StoreRegister 1
 Pop
 Jump top_modneg_regs
 done_modneg_regs:
 Push r:2
 Return
}
Push "modneg_regs ", 0, "modneg_regs"
CallFunction
Add2
Trace
DefineFunction2 "and_regs" regs=3 flags=SuppressThis|SuppressArguments|SuppressSuper () {
 Push 2147483600
 StoreRegister 1
 Pop
 Push 0
 StoreRegister 2
 Pop
 top_and_regs:
 Push r:1, 2147483700
 Less2
 Not
 If done_and_regs
 Push r:2
 Push r:1
 Push 255
 BitAnd
 Add2
 StoreRegister 2
 Pop
 Push r:1
 Increment
 StoreRegister 1
 Pop
 Jump top_and_regs
 done_and_regs:
 Push r:2
 Return
}
Push "and_regs ", 0, "and_regs"
CallFunction
Add2
Trace
DefineFunction2 "xor_regs" regs=3 flags=SuppressThis|SuppressArguments|SuppressSuper () {
 Push -50
 StoreRegister 1
 Pop
 Push 0
 StoreRegister 2
 Pop
 top_xor_regs:
 Push r:1, 50
 Less2
 Not
 If done_xor_regs
 Push r:2
 Push r:1
 Push 85
 BitXor
 Add2
 StoreRegister 2
 Pop
 Push r:1
 Increment
 StoreRegister 1
 Pop
 Jump top_xor_regs
 done_xor_regs:
 Push r:2
 Return
}
Push "xor_regs ", 0, "xor_regs"
CallFunction
Add2
Trace
DefineFunction2 "or_regs" regs=3 flags=SuppressThis|SuppressArguments|SuppressSuper () {
 Push -50
 StoreRegister 1
 Pop
 Push 0
 StoreRegister 2
 Pop
 top_or_regs:
 Push r:1, 50
 Less2
 Not
 If done_or_regs
 Push r:2
 Push r:1
 Push 3
 BitOr
 Add2
 StoreRegister 2
 Pop
 Push r:1
 Increment
 StoreRegister 1
 Pop
 Jump top_or_regs
 done_or_regs:
 Push r:2
 Return
}
Push "or_regs ", 0, "or_regs"
CallFunction
Add2
Trace
DefineFunction2 "shl_regs" regs=3 flags=SuppressThis|SuppressArguments|SuppressSuper () {
 Push -40
 StoreRegister 1
 Pop
 Push 0
 StoreRegister 2
 Pop
 top_shl_regs:
 Push r:1, 40
 Less2
 Not
 If done_shl_regs
 Push r:2
 Push r:1
 Push 29
 BitLShift
 Add2
 StoreRegister 2
 Pop
 Push r:1
 Increment
 StoreRegister 1
 Pop
 Jump top_shl_regs
 done_shl_regs:
 Push r:2
 Return
}
Push "shl_regs ", 0, "shl_regs"
CallFunction
Add2
Trace
DefineFunction2 "shr_regs" regs=3 flags=SuppressThis|SuppressArguments|SuppressSuper () {
 Push -4294967300
 StoreRegister 1
 Pop
 Push 0
 StoreRegister 2
 Pop
 top_shr_regs:
 Push r:1, -4294967200
 Less2
 Not
 If done_shr_regs
 Push r:2
 Push r:1
 Push 2
 BitRShift
 Add2
 StoreRegister 2
 Pop
 Push r:1
 Increment
 StoreRegister 1
 Pop
 Jump top_shr_regs
 done_shr_regs:
 Push r:2
 Return
}
Push "shr_regs ", 0, "shr_regs"
CallFunction
Add2
Trace
DefineFunction2 "half_regs" regs=3 flags=SuppressThis|SuppressArguments|SuppressSuper () {
 Push -3
 StoreRegister 1
 Pop
 Push 0
 StoreRegister 2
 Pop
 top_half_regs:
 Push r:1, 40
 Less2
 Not
 If done_half_regs
 Push r:2
 Push r:1
 Push 1.5
 Modulo
 Add2
 StoreRegister 2
 Pop
 Push r:1
 Push 0.5
 Add2
 StoreRegister 1
 Pop
 Jump top_half_regs
 done_half_regs:
 Push r:2
 Return
}
Push "half_regs ", 0, "half_regs"
CallFunction
Add2
Trace
DefineFunction2 "nan_regs" regs=3 flags=SuppressThis|SuppressArguments|SuppressSuper () {
 Push 0
 StoreRegister 1
 Pop
 Push 0
 StoreRegister 2
 Pop
 top_nan_regs:
 Push r:1, NaN
 Less2
 Not
 If done_nan_regs
 Push r:2
 Push r:1
 Push 7
 Modulo
 Add2
 StoreRegister 2
 Pop
 Push r:1
 Increment
 StoreRegister 1
 Pop
 Jump top_nan_regs
 done_nan_regs:
 Push r:2
 Return
}
Push "nan_regs ", 0, "nan_regs"
CallFunction
Add2
Trace
DefineFunction2 "down_regs" regs=3 flags=SuppressThis|SuppressArguments|SuppressSuper () {
 Push 30
 StoreRegister 1
 Pop
 Push 0
 StoreRegister 2
 Pop
 top_down_regs:
 Push r:1, -30
 Greater
 Not
 If done_down_regs
 Push r:2
 Push r:1
 Push 4
 Modulo
 Add2
 StoreRegister 2
 Pop
 Push r:1
 Decrement
 StoreRegister 1
 Pop
 Jump top_down_regs
 done_down_regs:
 Push r:2
 Return
}
Push "down_regs ", 0, "down_regs"
CallFunction
Add2
Trace
