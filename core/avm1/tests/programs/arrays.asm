; every Array method (sorting apart) and call/apply
Push "a", 3, 2, 1, 3
InitArray
SetVariable
Push 5, 4
Push 2
Push "a"
GetVariable
Push "push"
CallMethod
Push 1, "trace"
CallFunction
Pop
Push "a"
GetVariable
Push 1, "trace"
CallFunction
Pop
Push 0
Push "a"
GetVariable
Push "pop"
CallMethod
Push 1, "trace"
CallFunction
Pop
Push 0
Push "a"
GetVariable
Push "shift"
CallMethod
Push 1, "trace"
CallFunction
Pop
Push 1, 0
Push 2
Push "a"
GetVariable
Push "unshift"
CallMethod
Push 1, "trace"
CallFunction
Pop
Push "-"
Push 1
Push "a"
GetVariable
Push "join"
CallMethod
Push 1, "trace"
CallFunction
Pop
Push 3, 1
Push 2
Push "a"
GetVariable
Push "slice"
CallMethod
Push 1, "trace"
CallFunction
Pop
Push -2
Push 1
Push "a"
GetVariable
Push "slice"
CallMethod
Push 1, "trace"
CallFunction
Pop
Push "z", "y", "x", 2, 1
Push 5
Push "a"
GetVariable
Push "splice"
CallMethod
Push 1, "trace"
CallFunction
Pop
Push "a"
GetVariable
Push 1, "trace"
CallFunction
Pop
Push 8, 7, 6, 2
InitArray
Push 2
Push "a"
GetVariable
Push "concat"
CallMethod
Push 1, "trace"
CallFunction
Pop
Push 0
Push "a"
GetVariable
Push "reverse"
CallMethod
Push 1, "trace"
CallFunction
Pop
Push 0
Push "a"
GetVariable
Push "toString"
CallMethod
Push 1, "trace"
CallFunction
Pop
Push "a.length"
GetVariable
Push 1, "trace"
CallFunction
Pop
Push "a"
GetVariable
Push "length", 2
SetMember
Push "a"
GetVariable
Push 1, "trace"
CallFunction
Pop
Push "nested", 5, 4, 2
InitArray
Push 3, 2
InitArray
Push 2, 1, 2
InitArray
Push 2
InitArray
SetVariable
Push "|"
Push 1
Push "nested"
GetVariable
Push "join"
CallMethod
Push 1, "trace"
CallFunction
Pop
DefineFunction "total" () {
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
 Push "this"
 GetVariable
 Push "base"
 GetMember
 Add2
 Return
}
Push "holder", "base", 100, 1
InitObject
SetVariable
Push 3, 2, 1, 3
InitArray
Push "holder"
GetVariable
Push 2
Push "total"
GetVariable
Push "apply"
CallMethod
Push 1, "trace"
CallFunction
Pop
Push 5, 4
Push "holder"
GetVariable
Push 3
Push "total"
GetVariable
Push "call"
CallMethod
Push 1, "trace"
CallFunction
Pop
Push "push"
Push "Array.prototype.push"
GetVariable
SetVariable
Push "like", "length", 0, 1
InitObject
SetVariable
Push "q", "p"
Push "like"
GetVariable
Push 3
Push "push"
GetVariable
Push "call"
CallMethod
Pop
Push "like.length"
GetVariable
Push " "
Add2
Push "like"
GetVariable
Push 0
GetMember
Add2
Push "like"
GetVariable
Push 1
GetMember
Add2
Push 1, "trace"
CallFunction
Pop
Push "+"
Push "like"
GetVariable
Push 2
Push "Array.prototype.join"
GetVariable
Push "call"
CallMethod
Push 1, "trace"
CallFunction
Pop
Push "made", 3, 1, "Array"
NewObject
SetVariable
Push "made.length"
GetVariable
Push 1, "trace"
CallFunction
Pop
Push "made2", 4, 3, 2, "Array"
NewObject
SetVariable
Push "made2"
GetVariable
Push 1, "trace"
CallFunction
Pop
