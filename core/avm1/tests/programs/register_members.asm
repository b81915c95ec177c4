; members read from values held in registers, in loops over values of
; several kinds: values pushed before the two, text members, an inherited
; member, an accessor, elements past an array's run and holes, keys held in
; registers, members changed and deleted between passes, members of text
; and numbers
DefineFunction2 "P" regs=1 flags=SuppressThis|SuppressArguments|SuppressSuper () {
}
Push "P"
GetVariable
Push "prototype"
GetMember
Push "inh", "p"
SetMember
Push "acc", 0, "Object"
NewObject
SetVariable
Push null
DefineFunction "" () {
 Push "got"
 Return
}
Push "v", 3, "acc"
GetVariable
Push "addProperty"
CallMethod
Pop
Push "arr", 30, 20, 10, 3
InitArray
SetVariable
Push "arr"
GetVariable
Push 5, 50
SetMember
Push "vals", "arr"
GetVariable
Push "acc"
GetVariable
Push 0, "P"
NewObject
Push "a", 1, "s", "t", 2
InitObject
Push 4
InitArray
SetVariable
Push "keys", 5, 4, 1, "length", "v", "inh", "s", "a", 8
InitArray
SetVariable
DefineFunction2 "run" regs=9 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 vals, r:2 keys, r:3 pass) {
 Push 0
 StoreRegister 6
 Pop
each:
 Push r:6, r:1, "length"
 GetMember
 Less2
 Not
 If done
 Push r:1, r:6
 GetMember
 StoreRegister 4
 Pop
 Push r:3, ":"
 Add2
 Push r:6
 Add2
 StoreRegister 7
 Pop
 Push 0
 StoreRegister 5
 Pop
key:
 Push r:5, r:2, "length"
 GetMember
 Less2
 Not
 If line
 Push r:2, r:5
 GetMember
 StoreRegister 8
 Pop
 Push r:7, " ", r:4, r:8
 GetMember
 PushDuplicate
 Push undefined
 StrictEquals
 Not
 If defined
 Pop
 Push "-"
defined:
 Add2
 Add2
 StoreRegister 7
 Pop
 Push r:5
 Increment
 StoreRegister 5
 Pop
 Jump key
line:
 Push r:7, 1, "trace"
 CallFunction
 Pop
 Push r:6
 Increment
 StoreRegister 6
 Pop
 Jump each
done:
 Push "abc"
 StoreRegister 4
 Pop
 Push 7
 StoreRegister 7
 Pop
 Push r:4, "length"
 GetMember
 Push " ", r:7, "a"
 GetMember
 TypeOf
 Add2
 Add2
 Push 1, "trace"
 CallFunction
 Pop
}
Push 0, "keys"
GetVariable
Push "vals"
GetVariable
Push 3, "run"
CallFunction
Pop
Push "vals"
GetVariable
Push 0
GetMember
Push "a"
Delete
Pop
Push "vals"
GetVariable
Push 0
GetMember
Push "b", 3
SetMember
Push "vals"
GetVariable
Push 0
GetMember
Push "a", "x"
SetMember
Push "arr"
GetVariable
Push 1, "s"
SetMember
Push "arr"
GetVariable
Push "length", 2
SetMember
Push 1, "keys"
GetVariable
Push "vals"
GetVariable
Push 3, "run"
CallFunction
Pop
