; 10^6 iterations of c._x = c._x + 1; c._rotation += 1 on the clip c, the
; counter in a register and the names in the constant pool, as compilers
; write them.
ConstantPool "c" "_x" "_rotation" "run" "trace" " "
DefineFunction2 "run" regs=2 flags=SuppressThis|SuppressArguments|SuppressSuper () {
 Push 0
 StoreRegister 1
 Pop
loop:
 Push r:1, 1000000
 Less2
 Not
 If done
 Push c:0
 GetVariable
 Push c:1, c:0
 GetVariable
 Push c:1
 GetMember
 Push 1
 Add2
 SetMember
 Push c:0
 GetVariable
 Push c:2, c:0
 GetVariable
 Push c:2
 GetMember
 Push 1
 Add2
 SetMember
 Push r:1
 Increment
 StoreRegister 1
 Pop
 Jump loop
done:
}
Push 0, c:3
CallFunction
Pop
Push c:0
GetVariable
Push c:1
GetMember
Push c:5
Add2
Push c:0
GetVariable
Push c:2
GetMember
Add2
Push 1, c:4
CallFunction
Pop
End
