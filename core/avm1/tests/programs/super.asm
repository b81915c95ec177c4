; super calls and super constructors through three levels of classes
Push "A"
DefineFunction2 regs=3 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 n) {
 Push r:1, "n", r:2
 SetMember
 Push "A ", r:2
 Add2
 Push 1, "trace"
 CallFunction
 Pop
}
SetVariable
Push "A"
GetVariable
Push "prototype"
GetMember
Push "hello"
DefineFunction2 regs=3 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 x) {
 Push "A.hello ", r:1, "n"
 GetMember
 Add2
 Push " "
 Add2
 Push r:2
 Add2
 Return
}
SetMember
; B extends A
Push "B"
DefineFunction2 regs=4 flags=PreloadThis|PreloadSuper|SuppressArguments (r:3 n) {
 Push r:3, 2
 Multiply
 Push 1, r:2, undefined
 CallMethod
 Pop
 Push "B ", r:3
 Add2
 Push 1, "trace"
 CallFunction
 Pop
}
SetVariable
Push "B"
GetVariable
Push "A"
GetVariable
Extends
Push "B"
GetVariable
Push "prototype"
GetMember
Push "hello"
DefineFunction2 regs=4 flags=PreloadThis|PreloadSuper|SuppressArguments (r:3 x) {
 Push "B(", r:3, 1, r:2, "hello"
 CallMethod
 Add2
 Push ")"
 Add2
 Return
}
SetMember
; C extends B
Push "C"
DefineFunction2 regs=4 flags=PreloadThis|PreloadSuper|SuppressArguments (r:3 n) {
 Push r:3, 2
 Multiply
 Push 1, r:2, undefined
 CallMethod
 Pop
 Push "C ", r:3
 Add2
 Push 1, "trace"
 CallFunction
 Pop
}
SetVariable
Push "C"
GetVariable
Push "B"
GetVariable
Extends
Push "C"
GetVariable
Push "prototype"
GetMember
Push "hello"
DefineFunction2 regs=4 flags=PreloadThis|PreloadSuper|SuppressArguments (r:3 x) {
 Push "C[", r:3, 1, r:2, "hello"
 CallMethod
 Add2
 Push "]"
 Add2
 Return
}
SetMember
Push "C"
GetVariable
Push "prototype"
GetMember
Push "skip"
DefineFunction2 regs=3 flags=PreloadThis|PreloadSuper|SuppressArguments () {
 Push "z", 1, r:2, "hello"
 CallMethod
 Return
}
SetMember
; the program
Push "c", 5, 1, "C"
NewObject
SetVariable
Push "x", 1, "c"
GetVariable
Push "hello"
CallMethod
Push 1, "trace"
CallFunction
Pop
Push 0, "c"
GetVariable
Push "skip"
CallMethod
Push 1, "trace"
CallFunction
Pop
Push "c.n"
GetVariable
Push 1, "trace"
CallFunction
Pop
Push "c"
GetVariable
Push "A"
GetVariable
InstanceOf
Push 1, "trace"
CallFunction
Pop
Push "c"
GetVariable
Push "B"
GetVariable
InstanceOf
Push 1, "trace"
CallFunction
Pop
Push "b", 1, 1, "B"
NewObject
SetVariable
Push "w", 1, "b"
GetVariable
Push "hello"
CallMethod
Push 1, "trace"
CallFunction
Pop
