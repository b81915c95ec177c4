; arguments made only when a name may be it: shadowed by var, assigned,
; read through a dotted path, a computed name and a with body, and a call
; whose scope is made only when they are
DefineFunction2 "shadow" regs=2 flags=0 (r:1 a) {
 Push "arguments"
 DefineLocal2
 Push "arguments"
 GetVariable
 Push "length"
 GetMember
 Push " "
 Add2
 Push "arguments", 5
 DefineLocal
 Push "arguments"
 GetVariable
 Add2
 Return
}
Push 3, 2, 2, "shadow"
CallFunction
Trace
DefineFunction2 "assign" regs=2 flags=SuppressThis|SuppressSuper (r:1 a) {
 Push "arguments", "x"
 SetVariable
 Push "arguments"
 GetVariable
 Push r:1
 Add2
 Return
}
Push 7, 1, "assign"
CallFunction
Trace
DefineFunction "dotted" () {
 Push "arguments.length"
 GetVariable
 Return
}
Push 1, 2, 3, 3, "dotted"
CallFunction
Trace
DefineFunction2 "computed" regs=1 flags=0 () {
 Push "argu", "ments"
 Add2
 GetVariable
 Push 1
 GetMember
 Return
}
Push "q", "p", 2, "computed"
CallFunction
Trace
DefineFunction2 "within" regs=2 flags=0 (r:1 o) {
 Push r:1
 With {
  Push "arguments"
  GetVariable
  Push "length"
  GetMember
  Push "k"
  GetVariable
  Add2
  Trace
 }
 Push "arguments"
 GetVariable
 Push "length"
 GetMember
 Return
}
Push "k", 10, 1
InitObject
Push 1, "within"
CallFunction
Trace
DefineFunction2 "none" regs=2 flags=0 (r:1 n) {
 Push r:1, 1
 Add2
 Return
}
Push 41, 1, "none"
CallFunction
Trace
DefineFunction2 "late" regs=2 flags=0 () {
 Push "y", 4
 SetVariable
 Push "arguments"
 GetVariable
 Push "length"
 GetMember
 Push "y"
 GetVariable
 Add2
 StoreRegister 1
 Pop
 Push "y", 5
 SetVariable
 Push r:1, " "
 Add2
 Push "y"
 GetVariable
 Add2
 Return
}
Push 9, 8, 2, "late"
CallFunction
Trace
Push "y"
GetVariable
Trace
