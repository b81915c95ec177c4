; prototype chains: inherited reads, shadowing, delete revealing the
; inherited value, instanceof, isPrototypeOf, hasOwnProperty, __proto__
DefineFunction "Animal" (name) {
 Push "this"
 GetVariable
 Push "name", "name"
 GetVariable
 SetMember
}
Push "Animal.prototype"
GetVariable
Push "legs", 4
SetMember
Push "Animal.prototype"
GetVariable
Push "describe"
DefineFunction () {
 Push "this"
 GetVariable
 Push "name"
 GetMember
 Push " has "
 Add2
 Push "this"
 GetVariable
 Push "legs"
 GetMember
 Add2
 Push " legs"
 Add2
 Return
}
SetMember
DefineFunction "Bird" (name) {
 Push "this"
 GetVariable
 Push "name", "name"
 GetVariable
 SetMember
}
Push "Bird"
GetVariable
Push "prototype", "proto", 1, "Animal"
NewObject
SetMember
Push "Bird.prototype"
GetVariable
Push "legs", 2
SetMember
Push "b", "tweety", 1, "Bird"
NewObject
SetVariable
Push "a", "rex", 1, "Animal"
NewObject
SetVariable
Push 0
Push "a"
GetVariable
Push "describe"
CallMethod
Push 1, "trace"
CallFunction
Pop
Push 0
Push "b"
GetVariable
Push "describe"
CallMethod
Push 1, "trace"
CallFunction
Pop
Push "b"
GetVariable
Push "legs", 1
SetMember
Push 0
Push "b"
GetVariable
Push "describe"
CallMethod
Push 1, "trace"
CallFunction
Pop
Push "b"
GetVariable
Push "legs"
Delete
Pop
Push 0
Push "b"
GetVariable
Push "describe"
CallMethod
Push 1, "trace"
CallFunction
Pop
Push "b"
GetVariable
Push "Bird"
GetVariable
InstanceOf
Push 1, "trace"
CallFunction
Pop
Push "b"
GetVariable
Push "Animal"
GetVariable
InstanceOf
Push 1, "trace"
CallFunction
Pop
Push "a"
GetVariable
Push "Bird"
GetVariable
InstanceOf
Push 1, "trace"
CallFunction
Pop
Push "b"
GetVariable
Push 1
Push "Animal.prototype"
GetVariable
Push "isPrototypeOf"
CallMethod
Push 1, "trace"
CallFunction
Pop
Push "a"
GetVariable
Push 1
Push "Bird.prototype"
GetVariable
Push "isPrototypeOf"
CallMethod
Push 1, "trace"
CallFunction
Pop
Push "name"
Push 1
Push "b"
GetVariable
Push "hasOwnProperty"
CallMethod
Push 1, "trace"
CallFunction
Pop
Push "legs"
Push 1
Push "b"
GetVariable
Push "hasOwnProperty"
CallMethod
Push 1, "trace"
CallFunction
Pop
Push "plain", 0
InitObject
SetVariable
Push "plain"
GetVariable
Push "__proto__"
Push "a"
GetVariable
SetMember
Push 0
Push "plain"
GetVariable
Push "describe"
CallMethod
Push 1, "trace"
CallFunction
Pop
Push "plain"
GetVariable
Push "Animal"
GetVariable
InstanceOf
Push 1, "trace"
CallFunction
Pop
Push "Animal.prototype"
GetVariable
Push "legs", 6
SetMember
Push 0
Push "a"
GetVariable
Push "describe"
CallMethod
Push 1, "trace"
CallFunction
Pop
Push 0
Push "b"
GetVariable
Push "describe"
CallMethod
Push 1, "trace"
CallFunction
Pop
