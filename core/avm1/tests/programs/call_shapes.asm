; calls of every shape, each from one call site run four times (its first
; call, then the cached calls): recursion by name and through
; arguments.callee, a super method, one function under two receivers and
; through call, registers preloaded by each flag, a call that throws, a call
; inside a with body, a call whose function is replaced midway
DefineFunction "fib" (n) {
 Push "n"
 GetVariable
 Push 2
 Less2
 Not
 If fib_recurse
 Push "n"
 GetVariable
 Return
fib_recurse:
 Push "n"
 GetVariable
 Push 1
 Subtract
 Push 1, "fib"
 CallFunction
 Push "n"
 GetVariable
 Push 2
 Subtract
 Push 1, "fib"
 CallFunction
 Add2
 Return
}
Push "fact"
DefineFunction (n) {
 Push "n"
 GetVariable
 Push 1
 Greater
 If fact_recurse
 Push 1
 Return
fact_recurse:
 Push "n"
 GetVariable
 Push "n"
 GetVariable
 Push 1
 Subtract
 Push 1, "arguments"
 GetVariable
 Push "callee"
 CallMethod
 Multiply
 Return
}
SetVariable
Push "A"
DefineFunction2 regs=3 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 n) {
 Push r:1, "n", r:2
 SetMember
}
SetVariable
Push "A"
GetVariable
Push "prototype"
GetMember
Push "m"
DefineFunction2 regs=3 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 x) {
 Push "A", r:1, "n"
 GetMember
 Add2
 Push r:2
 Add2
 Return
}
SetMember
; B extends A; its m calls A's through super
Push "B"
DefineFunction2 regs=3 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 n) {
 Push r:1, "n", r:2
 SetMember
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
Push "m"
DefineFunction2 regs=4 flags=PreloadThis|PreloadSuper|SuppressArguments (r:3 x) {
 Push "B", r:3, 1, r:2, "m"
 CallMethod
 Add2
 Return
}
SetMember
Push "b", 5, 1, "B"
NewObject
SetVariable
DefineFunction2 "who" regs=3 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 x) {
 Push r:1, "k"
 GetMember
 Push r:2
 Add2
 Return
}
Push "p", "k", "p", "who", "who"
GetVariable
Push 2
InitObject
SetVariable
Push "q", "k", "q", "who", "who"
GetVariable
Push 2
InitObject
SetVariable
DefineFunction2 "count" regs=4 flags=PreloadArguments|SuppressThis|SuppressSuper (r:2 a, r:3 b) {
 Push r:1, "length"
 GetMember
 Push ":"
 Add2
 Push r:1, 0
 GetMember
 Add2
 Push ":"
 Add2
 Push r:3
 Add2
 Return
}
DefineFunction2 "floor" regs=3 flags=PreloadGlobal|SuppressThis|SuppressArguments|SuppressSuper (r:2 x) {
 Push r:2, 1, r:1, "Math"
 GetMember
 Push "floor"
 CallMethod
 Return
}
DefineFunction2 "add" regs=3 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 a, r:2 b) {
 Push r:1, r:2
 Add2
 Return
}
DefineFunction "check" (v) {
 Push "v"
 GetVariable
 Push 2
 Equals2
 Not
 If check_ok
 Push "bad ", "v"
 GetVariable
 Add2
 Throw
check_ok:
 Push "v"
 GetVariable
 Return
}
DefineFunction "safe" (v) {
 Try {
  Push "v"
  GetVariable
  Push 1, "check"
  CallFunction
  Return
 } catch "e" {
  Push "caught ", "e"
  GetVariable
  Add2
  Return
 }
}
DefineFunction2 "twice" regs=2 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 x) {
 Push r:1, 2
 Multiply
 Return
}
Push "o", "k", 10, 1
InitObject
SetVariable
DefineFunction "inwith" (v) {
 Push "o"
 GetVariable
 With {
  Push "k"
  GetVariable
  Push "v"
  GetVariable
  Add2
  Push 1, "twice"
  CallFunction
  Return
 }
}
DefineFunction "g1" (x) {
 Push "g1-", "x"
 GetVariable
 Add2
 Return
}
DefineFunction "g2" (x) {
 Push "g2-", "x"
 GetVariable
 Add2
 Return
}
Push "g", "g1"
GetVariable
SetVariable
DefineFunction2 "line" regs=2 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 i) {
 Push r:1, 2
 Equals2
 Not
 If line_same
 Push "g", "g2"
 GetVariable
 SetVariable
line_same:
 Push r:1, 3
 Add2
 Push 1, "fib"
 CallFunction
 Push " "
 Add2
 Push r:1, 1
 Add2
 Push 1, "fact"
 CallFunction
 Add2
 Push " "
 Add2
 Push r:1, 1, "b"
 GetVariable
 Push "m"
 CallMethod
 Add2
 Push " "
 Add2
 Push r:1, 1, r:1, 1
 BitAnd
 If line_odd
 Push "q"
 Jump line_receiver
line_odd:
 Push "p"
line_receiver:
 GetVariable
 Push "who"
 CallMethod
 Add2
 Push " "
 Add2
 Push r:1, "p"
 GetVariable
 Push 2, "who"
 GetVariable
 Push "call"
 CallMethod
 Add2
 Push " "
 Add2
 Push 7, r:1, 2, "count"
 CallFunction
 Add2
 Push " "
 Add2
 Push r:1, 0.5
 Add2
 Push 1, "floor"
 CallFunction
 Add2
 Push " "
 Add2
 Push 2, r:1, 2, "add"
 CallFunction
 Add2
 Push " "
 Add2
 Push r:1, 1, "safe"
 CallFunction
 Add2
 Push " "
 Add2
 Push r:1, 1, "inwith"
 CallFunction
 Add2
 Push " "
 Add2
 Push r:1, 1, "g"
 CallFunction
 Add2
 Return
}
Push "i", 0
SetVariable
loop:
 Push "i"
 GetVariable
 Push 4
 Less2
 Not
 If done
 Push "i"
 GetVariable
 Push 1, "line"
 CallFunction
 Push 1, "trace"
 CallFunction
 Pop
 Push "i", "i"
 GetVariable
 Increment
 SetVariable
 Jump loop
done:
