; members read and stored in a loop over objects of different layouts: the
; same name at other places, on a prototype only, deleted and made again
DefineFunction2 "P" regs=1 flags=SuppressThis|SuppressArguments|SuppressSuper () {
}
Push "P"
GetVariable
Push "prototype"
GetMember
Push "a", 100
SetMember
Push "P"
GetVariable
Push "prototype"
GetMember
Push "b", 200
SetMember
DefineFunction2 "run" regs=5 flags=SuppressThis|SuppressArguments|SuppressSuper () {
Push 0, "P"
NewObject
Push "c", 5, "a", 9, "b", 8, 3
InitObject
Push "b", 3, "a", 4, 2
InitObject
Push "a", 1, "b", 2, 2
InitObject
Push 4
InitArray
StoreRegister 1
Pop
Push 0
StoreRegister 2
Pop
pass:
Push r:2, 3
Less2
Not
If end
Push 0
StoreRegister 3
Pop
each:
Push r:3, r:1, "length"
GetMember
Less2
Not
If next
Push r:1, r:3
GetMember
StoreRegister 4
Pop
Push r:4, "a", r:4, "a"
GetMember
Push 1
Add2
SetMember
Push r:2, " "
Add2
Push r:3
Add2
Push " "
Add2
Push r:4, "a"
GetMember
Add2
Push " "
Add2
Push r:4, "b"
GetMember
Add2
Trace
Push r:3
Increment
StoreRegister 3
Pop
Jump each
next:
Push r:1, 0
GetMember
Push "a"
Delete
Pop
Push r:1, 0
GetMember
Push "a", 7, r:2
Multiply
SetMember
Push r:1, 1
GetMember
Push "b", "s"
SetMember
Push r:2
Increment
StoreRegister 2
Pop
Jump pass
end:
Push "P"
GetVariable
Push "prototype"
GetMember
Push "a"
GetMember
Trace
}
Push 0, "run"
CallFunction
Pop
