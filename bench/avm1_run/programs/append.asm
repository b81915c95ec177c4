; 2x10^5 one-character appends in a function whose locals are registers.
ConstantPool "run", "x", "length", "result"
DefineFunction2 "run" regs=3 flags=SuppressThis|SuppressArguments|SuppressSuper () {
 Push ""
 StoreRegister 1
 Pop
 Push 0
 StoreRegister 2
 Pop
loop:
 Push r:2, 200000
 Less2
 Not
 If done
 Push r:1, c:1
 Add2
 StoreRegister 1
 Pop
 Push r:2
 Increment
 StoreRegister 2
 Pop
 Jump loop
done:
 Push r:1, c:2
 GetMember
 Return
}
Push c:3, 0, c:0
CallFunction
SetVariable
