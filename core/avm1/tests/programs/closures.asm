; each call's locals live on in the functions it made
DefineFunction "makeCounter" (start, step) {
 Push "n", "start"
 GetVariable
 DefineLocal
 DefineFunction () {
  Push "n", "n"
  GetVariable
  Push "step"
  GetVariable
  Add2
  SetVariable
  Push "n"
  GetVariable
  Return
 }
 Return
}
Push "a", 1, 0, 2, "makeCounter"
CallFunction
SetVariable
Push "b", 10, 100, 2, "makeCounter"
CallFunction
SetVariable
Push 0, "a"
CallFunction
Push 1, "trace"
CallFunction
Pop
Push 0, "a"
CallFunction
Push 1, "trace"
CallFunction
Pop
Push 0, "b"
CallFunction
Push 1, "trace"
CallFunction
Pop
Push 0, "a"
CallFunction
Push 1, "trace"
CallFunction
Pop
Push 0, "b"
CallFunction
Push 1, "trace"
CallFunction
Pop
DefineFunction "adder" (x) {
 DefineFunction (y) {
  Push "x"
  GetVariable
  Push "y"
  GetVariable
  Add2
  Return
 }
 Return
}
Push "add5", 5, 1, "adder"
CallFunction
SetVariable
Push 3, 1, "add5"
CallFunction
Push 1, "trace"
CallFunction
Pop
; adder(-2)(2): the function value called through CallMethod with no name
Push 2, 1
Push -2, 1, "adder"
CallFunction
Push undefined
CallMethod
Push 1, "trace"
CallFunction
Pop
