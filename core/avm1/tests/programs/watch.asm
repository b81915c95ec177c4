; watchers: called with the name, old and new values and the user data;
; what they return is stored; unwatch ends them
Push "o", 0, "Object"
NewObject
SetVariable
Push "o"
GetVariable
Push "x", 1
SetMember
Push "tag"
DefineFunction (prop, oldv, newv, data) {
 Push "prop"
 GetVariable
 Push " "
 Add2
 Push "oldv"
 GetVariable
 Add2
 Push " -> "
 Add2
 Push "newv"
 GetVariable
 Add2
 Push " "
 Add2
 Push "data"
 GetVariable
 Add2
 Push 1, "trace"
 CallFunction
 Pop
 Push "newv"
 GetVariable
 Push 10
 Multiply
 Return
}
Push "x", 3, "o"
GetVariable
Push "watch"
CallMethod
Pop
Push "o"
GetVariable
Push "x", 2
SetMember
Push "o.x"
GetVariable
Push 1, "trace"
CallFunction
Pop
Push "o"
GetVariable
Push "x", 3
SetMember
Push "o.x"
GetVariable
Push 1, "trace"
CallFunction
Pop
Push "x", 1, "o"
GetVariable
Push "unwatch"
CallMethod
Pop
Push "o"
GetVariable
Push "x", 4
SetMember
Push "o.x"
GetVariable
Push 1, "trace"
CallFunction
Pop
Push "seen", 0
SetVariable
Push 0
DefineFunction (prop, oldv, newv) {
 Push "seen", "seen"
 GetVariable
 Push 1
 Add2
 SetVariable
 Push "newv"
 GetVariable
 Push "seen"
 GetVariable
 Add2
 Return
}
Push "y", 3, "o"
GetVariable
Push "watch"
CallMethod
Pop
Push "o"
GetVariable
Push "y", 7
SetMember
Push "o"
GetVariable
Push "y", 7
SetMember
Push "o.y"
GetVariable
Push 1, "trace"
CallFunction
Pop
Push "seen"
GetVariable
Push 1, "trace"
CallFunction
Pop
