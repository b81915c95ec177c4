; method calls and getter reads from one call site each, in a loop,
; while the receiver gains entries (unrelated ones, the name itself,
; 65,536 of them so that a 16-bit count comes round), loses them, has
; its prototype replaced, and the prototype's member is replaced;
; one site alternates between two receivers
Push "C"
DefineFunction2 "" regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {
 Push r:1, "n", 0
 SetMember
}
SetVariable
Push "C"
GetVariable
Push "prototype"
GetMember
Push "add"
DefineFunction2 "" regs=3 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 x) {
 Push r:1, "n", r:1, "n"
 GetMember
 Push r:2
 Add2
 SetMember
 Push "proto"
 Return
}
SetMember
Push "D"
DefineFunction2 "" regs=1 flags=SuppressThis|SuppressArguments|SuppressSuper () {
}
SetVariable
Push "D"
GetVariable
Push "prototype"
GetMember
Push "add"
DefineFunction2 "" regs=2 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 x) {
 Push "other"
 Return
}
SetMember
Push "o", 0, "C"
NewObject
SetVariable
Push "p", 0, "C"
NewObject
SetVariable
DefineFunction2 "step" regs=4 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 i) {
 Push "o"
 GetVariable
 StoreRegister 2
 Pop
 Push r:1, 2
 Equals2
 Not
 If s2
 Push r:2, "f2", 1
 SetMember
s2:
 Push r:1, 3
 Equals2
 Not
 If s3
 Push r:2, "add"
 DefineFunction2 "" regs=2 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 x) {
  Push "own"
  Return
 }
 SetMember
s3:
 Push r:1, 4
 Equals2
 Not
 If s4
 Push r:2, "add"
 Delete
 Pop
s4:
 Push r:1, 6
 Equals2
 Not
 If s6
 Push r:2, "__proto__", "D"
 GetVariable
 Push "prototype"
 GetMember
 SetMember
s6:
 Push r:1, 7
 Equals2
 Not
 If s7
 Push r:2, "__proto__", "C"
 GetVariable
 Push "prototype"
 GetMember
 SetMember
s7:
 Push r:1, 8
 Equals2
 Not
 If s8
 Push "C"
 GetVariable
 Push "prototype"
 GetMember
 Push "add"
 DefineFunction2 "" regs=2 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 x) {
  Push "replaced"
  Return
 }
 SetMember
s8:
 Push r:1, 10
 Equals2
 Not
 If s10
 Push 0
 StoreRegister 3
 Pop
 many:
 Push r:3, 65535
 Less2
 Not
 If many_done
 Push r:2, "k", r:3
 Add2
 Push r:3
 SetMember
 Push r:3
 Increment
 StoreRegister 3
 Pop
 Jump many
 many_done:
 Push r:2, "add"
 DefineFunction2 "" regs=2 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 x) {
  Push "wrapped"
  Return
 }
 SetMember
s10:
 Push r:1, 11
 Equals2
 Not
 If s11
 Push r:2, "add"
 Delete
 Pop
s11:
}
DefineFunction2 "calls" regs=4 flags=SuppressThis|SuppressArguments|SuppressSuper () {
 Push ""
 StoreRegister 2
 Pop
 Push 0
 StoreRegister 1
 Pop
top:
 Push r:1, 13
 Less2
 Not
 If done
 Push r:1, 1, "step"
 CallFunction
 Pop
 Push r:2, r:1, 1, "o"
 GetVariable
 Push "add"
 CallMethod
 Push " "
 Add2
 Push r:1, 1, "p"
 GetVariable
 Push "add"
 CallMethod
 Add2
 Push " "
 Add2
 Push "p"
 StoreRegister 3
 Pop
 Push r:1, 1
 BitAnd
 Not
 If even
 Push "o"
 StoreRegister 3
 Pop
even:
 Push r:1, 1, r:3
 GetVariable
 Push "add"
 CallMethod
 Add2
 Push ";"
 Add2
 Add2
 StoreRegister 2
 Pop
 Push r:1
 Increment
 StoreRegister 1
 Pop
 Jump top
done:
 Push r:2
 Return
}
Push 0, "calls"
CallFunction
Trace
Push "o"
GetVariable
Push "n"
GetMember
Push " "
Add2
Push "p"
GetVariable
Push "n"
GetMember
Add2
Trace
Push "G"
DefineFunction2 "" regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {
 Push r:1, "k", 1
 SetMember
}
SetVariable
Push null
DefineFunction2 "" regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {
 Push "proto ", r:1, "k"
 GetMember
 Add2
 Return
}
Push "v", 3
Push "G"
GetVariable
Push "prototype"
GetMember
Push "addProperty"
CallMethod
Pop
Push "H"
DefineFunction2 "" regs=1 flags=SuppressThis|SuppressArguments|SuppressSuper () {
}
SetVariable
Push "H"
GetVariable
Push "prototype"
GetMember
Push "v", "h"
SetMember
Push "G"
GetVariable
Push "prototype"
GetMember
Push "w", "proto w"
SetMember
Push "H"
GetVariable
Push "prototype"
GetMember
Push "w", "h w"
SetMember
Push "obj", 0, "G"
NewObject
SetVariable
DefineFunction2 "change" regs=3 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 i) {
 Push "obj"
 GetVariable
 StoreRegister 2
 Pop
 Push r:1, 2
 Equals2
 Not
 If g2
 Push r:2, "extra", 1
 SetMember
g2:
 Push r:1, 3
 Equals2
 Not
 If g3
 Push null
 DefineFunction2 "" regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {
  Push "own ", r:1, "k"
  GetMember
  Add2
  Return
 }
 Push "v", 3
 Push r:2
 Push "addProperty"
 CallMethod
 Pop
g3:
 Push r:1, 4
 Equals2
 Not
 If g4
 Push r:2, "v"
 Delete
 Pop
g4:
 Push r:1, 5
 Equals2
 Not
 If g5
 Push null
 DefineFunction2 "" regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {
  Push "replaced ", r:1, "k"
  GetMember
  Add2
  Return
 }
 Push "v", 3
 Push "G"
 GetVariable
 Push "prototype"
 GetMember
 Push "addProperty"
 CallMethod
 Pop
 Push r:2, "w", "own w"
 SetMember
g5:
 Push r:1, 6
 Equals2
 Not
 If g6
 Push r:2, "__proto__", "H"
 GetVariable
 Push "prototype"
 GetMember
 SetMember
 Push r:2, "w"
 Delete
 Pop
g6:
 Push r:1, 7
 Equals2
 Not
 If g7
 Push r:2, "__proto__", "G"
 GetVariable
 Push "prototype"
 GetMember
 SetMember
g7:
 Push r:1, 8
 Equals2
 Not
 If g8
 Push r:2, "k", 2
 SetMember
g8:
}
DefineFunction2 "reads" regs=4 flags=SuppressThis|SuppressArguments|SuppressSuper () {
 Push "obj"
 GetVariable
 StoreRegister 3
 Pop
 Push ""
 StoreRegister 2
 Pop
 Push 0
 StoreRegister 1
 Pop
gtop:
 Push r:1, 10
 Less2
 Not
 If gdone
 Push r:1, 1, "change"
 CallFunction
 Pop
 Push r:2, r:3, "v"
 GetMember
 Add2
 Push "/"
 Add2
 Push r:3, "w"
 GetMember
 Add2
 Push ";"
 Add2
 StoreRegister 2
 Pop
 Push r:1
 Increment
 StoreRegister 1
 Pop
 Jump gtop
gdone:
 Push r:2
 Return
}
Push 0, "reads"
CallFunction
Trace
