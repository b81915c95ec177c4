; getter/setter properties: on the object, inherited, read-only
Push "o", 0, "Object"
NewObject
SetVariable
Push "o"
GetVariable
Push "_v", 1
SetMember
DefineFunction (x) {
 Push "set ", "x"
 GetVariable
 Add2
 Push 1, "trace"
 CallFunction
 Pop
 Push "this"
 GetVariable
 Push "_v", "x"
 GetVariable
 Push 2
 Multiply
 SetMember
}
DefineFunction () {
 Push "get ", "this"
 GetVariable
 Push "_v"
 GetMember
 Add2
 Push 1, "trace"
 CallFunction
 Pop
 Push "this"
 GetVariable
 Push "_v"
 GetMember
 Return
}
Push "v", 3, "o"
GetVariable
Push "addProperty"
CallMethod
Pop
Push "o.v"
GetVariable
Push 1, "trace"
CallFunction
Pop
Push "o"
GetVariable
Push "v", 5
SetMember
Push "o.v"
GetVariable
Push 1, "trace"
CallFunction
Pop
; p inherits from o
Push "p", 0, "Object"
NewObject
SetVariable
Push "p"
GetVariable
Push "__proto__", "o"
GetVariable
SetMember
Push "p.v"
GetVariable
Push 1, "trace"
CallFunction
Pop
Push "p"
GetVariable
Push "v", 3
SetMember
Push "p.v"
GetVariable
Push 1, "trace"
CallFunction
Pop
Push "o.v"
GetVariable
Push 1, "trace"
CallFunction
Pop
Push "_v", 1, "p"
GetVariable
Push "hasOwnProperty"
CallMethod
Push 1, "trace"
CallFunction
Pop
; read-only
Push null
DefineFunction () {
 Push "fixed"
 Return
}
Push "r", 3, "o"
GetVariable
Push "addProperty"
CallMethod
Pop
Push "o"
GetVariable
Push "r", 9
SetMember
Push "o.r"
GetVariable
Push 1, "trace"
CallFunction
Pop
; a getter runs on every read
Push "count", 0
SetVariable
Push null
DefineFunction () {
 Push "count", "count"
 GetVariable
 Push 1
 Add2
 SetVariable
 Push "count"
 GetVariable
 Return
}
Push "n", 3, "o"
GetVariable
Push "addProperty"
CallMethod
Pop
Push "o.n"
GetVariable
Push "o.n"
GetVariable
Add2
Push "o.n"
GetVariable
Add2
Push 1, "trace"
CallFunction
Pop
