; returns through try, catch and finally bodies
DefineFunction2 "f" regs=2 (r:1 x) {
 Try {
  Push r:1
  Not
  If skip
  Push "try"
  Return
 skip:
 } finally {
  Push "cleanup ", r:1
  Add2
  Push 1, "trace"
  CallFunction
  Pop
 }
 Push "after"
 Return
}
DefineFunction "g" () {
 Try {
  Push "try"
  Return
 } finally {
  Push "finally"
  Return
 }
}
DefineFunction "h" () {
 Try {
  Push "x"
  Throw
 } catch "e" {
  Push "catch ", "e"
  GetVariable
  Add2
  Return
 } finally {
  Push "h finally"
  Push 1, "trace"
  CallFunction
  Pop
 }
}
Push true, 1, "f"
CallFunction
Push 1, "trace"
CallFunction
Pop
Push false, 1, "f"
CallFunction
Push 1, "trace"
CallFunction
Pop
Push 0, "g"
CallFunction
Push 1, "trace"
CallFunction
Pop
Push 0, "h"
CallFunction
Push 1, "trace"
CallFunction
Pop
