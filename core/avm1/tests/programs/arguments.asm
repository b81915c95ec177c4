; the arguments object: its length, its elements, missing parameters, callee,
; in a method that preloads this
DefineFunction "sum" () {
 Push "t", 0
 DefineLocal
 Push "i", 0
 DefineLocal
loop:
 Push "i"
 GetVariable
 Push "arguments"
 GetVariable
 Push "length"
 GetMember
 Less2
 Not
 If done
 Push "t", "t"
 GetVariable
 Push "arguments"
 GetVariable
 Push "i"
 GetVariable
 GetMember
 Add2
 SetVariable
 Push "i", "i"
 GetVariable
 Increment
 SetVariable
 Jump loop
done:
 Push "t"
 GetVariable
 Return
}
Push 4, 3, 2, 1, 4, "sum"
CallFunction
Push 1, "trace"
CallFunction
Pop
Push 0, "sum"
CallFunction
Push 1, "trace"
CallFunction
Pop
DefineFunction2 "two" regs=4 flags=PreloadArguments|SuppressThis|SuppressSuper (r:2 a, r:3 b) {
 Push r:1, "length"
 GetMember
 Push " "
 Add2
 Push r:3
 TypeOf
 Add2
 Push " "
 Add2
 Push r:2
 Add2
 Return
}
Push 7, 1, "two"
CallFunction
Push 1, "trace"
CallFunction
Pop
Push 9, 8, 7, 3, "two"
CallFunction
Push 1, "trace"
CallFunction
Pop
Push "fact"
DefineFunction (n) {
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
 Push 1, "arguments"
 GetVariable
 Push "callee"
 CallMethod
 Multiply
 Return
}
SetVariable
Push 6, 1, "fact"
CallFunction
Push 1, "trace"
CallFunction
Pop
DefineFunction "last" () {
 Push "arguments"
 GetVariable
 Push "arguments"
 GetVariable
 Push "length"
 GetMember
 Decrement
 GetMember
 Return
}
Push "c", "b", "a", 3, "last"
CallFunction
Push 1, "trace"
CallFunction
Pop
Push "o", "k", 10, 1
InitObject
SetVariable
Push "o"
GetVariable
Push "m"
DefineFunction2 "" regs=3 flags=PreloadThis (r:2 x) {
 Push r:1, "k"
 GetMember
 Push "arguments"
 GetVariable
 Push "length"
 GetMember
 Add2
 Push r:2
 Add2
 Return
}
SetMember
DefineFunction2 "callm" regs=2 flags=SuppressThis|SuppressArguments|SuppressSuper () {
 Push 0
 StoreRegister 1
 Pop
 top:
 Push r:1, 3
 Less2
 Not
 If done
 Push 6, r:1, 2, "o"
 GetVariable
 Push "m"
 CallMethod
 Push 1, "trace"
 CallFunction
 Pop
 Push r:1
 Increment
 StoreRegister 1
 Pop
 Jump top
 done:
}
Push 0, "callm"
CallFunction
Pop
; a class's method on its prototype (the op's entry finds it from the second
; call on) whose arguments wait: read by index, by length and as callee
Push "C"
DefineFunction2 "" regs=1 flags=SuppressArguments|SuppressSuper|SuppressThis () {
}
StoreRegister 0
SetVariable
Push r:0, "prototype"
GetMember
Push "add"
DefineFunction2 "" regs=3 flags=PreloadThis (r:2 x) {
 Push r:2, "arguments"
 GetVariable
 Push "length"
 GetMember
 Add2
 Push "arguments"
 GetVariable
 Push 1
 GetMember
 Add2
 Push "arguments"
 GetVariable
 Push "callee"
 GetMember
 Push r:1, "add"
 GetMember
 Equals2
 Add2
 Return
}
SetMember
DefineFunction2 "callc" regs=3 flags=SuppressThis|SuppressArguments|SuppressSuper () {
 Push 0, "C"
 NewObject
 StoreRegister 2
 Pop
 Push 0
 StoreRegister 1
 Pop
 top:
 Push r:1, 4
 Less2
 Not
 If done
 Push 100, r:1, 2, r:2, "add"
 CallMethod
 Push 1, "trace"
 CallFunction
 Pop
 Push r:1
 Increment
 StoreRegister 1
 Pop
 Jump top
 done:
}
Push 0, "callc"
CallFunction
Pop
