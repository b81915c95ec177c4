; 500 clips attached from the exported square, each moved by its own onEnterFrame.
Push 0
Push "i"
StackSwap
SetVariable
loop:
 Push "i"
 GetVariable
 Push 500
 Less2
 Not
 If done
 Push "m"
 Push "i"
 GetVariable
 Push 10
 Add2
 Push "m"
 Push "i"
 GetVariable
 Add2
 Push "sq", 3, "this"
 GetVariable
 Push "attachMovie"
 CallMethod
 SetVariable
 Push "m"
 GetVariable
 Push "_y", "i"
 GetVariable
 Push 100
 Modulo
 SetMember
 Push "m"
 GetVariable
 Push "onEnterFrame"
 DefineFunction () {
  Push "this"
  GetVariable
  Push "_x", "this"
  GetVariable
  Push "_x"
  GetMember
  Push 1
  Add2
  Push 100
  Modulo
  SetMember
 }
 SetMember
 Push "i", "i"
 GetVariable
 Increment
 SetVariable
 Jump loop
done:
End
