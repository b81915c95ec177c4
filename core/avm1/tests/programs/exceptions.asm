; a throw leaves two calls; a catch body throws again after its finally
DefineFunction "check" (v) {
 Push "v"
 GetVariable
 Push 2
 Greater
 Not
 If ok
 Push "too big: ", "v"
 GetVariable
 Add2
 Throw
ok:
 Push "v"
 GetVariable
 Push 2
 Multiply
 Return
}
DefineFunction "run" (v) {
 Try {
  Push "v"
  GetVariable
  Push 1, "check"
  CallFunction
  Push 1, "trace"
  CallFunction
  Pop
 } catch "e" {
  Push "caught ", "e"
  GetVariable
  Add2
  Push 1, "trace"
  CallFunction
  Pop
  Push "again"
  Throw
 } finally {
  Push "finally ", "v"
  GetVariable
  Add2
  Push 1, "trace"
  CallFunction
  Pop
 }
}
Push "i", 1
SetVariable
loop:
Push "i"
GetVariable
Push 5
Less2
Not
If done
Try {
 Push "i"
 GetVariable
 Push 1, "run"
 CallFunction
 Pop
} catch "e2" {
 Push "outer ", "e2"
 GetVariable
 Add2
 Push 1, "trace"
 CallFunction
 Pop
}
Push "i", "i"
GetVariable
Increment
SetVariable
Jump loop
done:
