; statements on members of an object held in a register, `o.a = o.a + 1`
; and `s = s + o.a + o.b`, in a loop over objects of several kinds: a
; plain object, text members, an inherited member, an accessor's getter
; and setter, an array's members, a member deleted and made again in the
; middle of the loop, members changed between runs, a register's number or
; text added and taken away
Push "Object"
GetVariable
Push "prototype"
GetMember
Push "inh", 5
SetMember
DefineFunction2 "P" regs=1 flags=SuppressThis|SuppressArguments|SuppressSuper () {
}
Push "P"
GetVariable
Push "prototype"
GetMember
Push "inh", 2
SetMember
Push "plain", "a", 1, "b", 2, "v", 0, 3
InitObject
SetVariable
Push "text", "a", "t", "b", 3, "v", "w", 3
InitObject
SetVariable
Push "p", 0, "P"
NewObject
SetVariable
Push "p"
GetVariable
Push "a", 1
SetMember
Push "p"
GetVariable
Push "b", 1
SetMember
Push "p"
GetVariable
Push "v", 0
SetMember
Push "acc", "a", 2, "b", 0, 2
InitObject
SetVariable
DefineFunction "" (x) {
 Push "set ", "x"
 GetVariable
 Add2
 Trace
}
DefineFunction "" () {
 Push 7
 Return
}
Push "v", 3, "acc"
GetVariable
Push "addProperty"
CallMethod
Pop
Push "arr", 0
InitArray
SetVariable
Push "arr"
GetVariable
Push "a", 3
SetMember
Push "arr"
GetVariable
Push "b", 1
SetMember
Push "arr"
GetVariable
Push "v", 0
SetMember
DefineFunction2 "run" regs=6 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 o, r:2 name) {
 Push 0
 StoreRegister 4
 Pop
 Push 0
 StoreRegister 3
 Pop
top:
 Push r:3, 5
 Less2
 Not
 If done
 Push r:3, 2
 Equals2
 Not
 If keep
 Push r:1, "a"
 Delete
 Pop
 Push r:1, "a", 10
 SetMember
keep:
 Push r:1, "a", r:1, "a"
 GetMember
 Push 1
 Add2
 SetMember
 Push r:1, "b", r:1, "b"
 GetMember
 Push 2
 Multiply
 Push r:3
 Subtract
 SetMember
 Push r:1, "inh", r:1, "inh"
 GetMember
 Push 1
 Add2
 SetMember
 Push r:1, "v", r:1, "v"
 GetMember
 Push r:3
 Add2
 SetMember
 Push r:3, 3
 Less2
 If small
 Push "1"
 StoreRegister 5
 Pop
 Jump taken
small:
 Push 1
 StoreRegister 5
 Pop
taken:
 Push r:1, "inh", r:1, "inh"
 GetMember
 Push r:5
 Subtract
 SetMember
 Push r:1, "v", r:1, "v"
 GetMember
 Push r:5
 Add2
 SetMember
 Push r:4
 Push r:1, "a"
 GetMember
 Add2
 Push r:1, "b"
 GetMember
 Add2
 StoreRegister 4
 Pop
 Push r:3
 Increment
 StoreRegister 3
 Pop
 Jump top
done:
 Push r:2
 Push " "
 Add2
 Push r:1, "a"
 GetMember
 Add2
 Push " "
 Add2
 Push r:1, "b"
 GetMember
 Add2
 Push " "
 Add2
 Push r:1, "inh"
 GetMember
 Add2
 Push " "
 Add2
 Push r:1, "v"
 GetMember
 Add2
 Push " "
 Add2
 Push r:4
 Add2
 Trace
}
DefineFunction2 "all" regs=1 flags=SuppressThis|SuppressArguments|SuppressSuper () {
 Push "plain", "plain"
 GetVariable
 Push 2, "run"
 CallFunction
 Pop
 Push "text", "text"
 GetVariable
 Push 2, "run"
 CallFunction
 Pop
 Push "p", "p"
 GetVariable
 Push 2, "run"
 CallFunction
 Pop
 Push "acc", "acc"
 GetVariable
 Push 2, "run"
 CallFunction
 Pop
 Push "arr", "arr"
 GetVariable
 Push 2, "run"
 CallFunction
 Pop
}
Push 0, "all"
CallFunction
Pop
Push "acc"
GetVariable
Push "a", "z"
SetMember
Push "p"
GetVariable
Push "b", 0.5
SetMember
Push "plain"
GetVariable
Push "inh"
Delete
Pop
Push 0, "all"
CallFunction
Pop
