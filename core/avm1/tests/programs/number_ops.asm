; two-number arithmetic and bitwise operations on numbers at their edges
; (beyond 32 bits, fractions, NaN, infinities), with and without their
; operands pushed by the same Push; the 32-bit edges (the least integer
; by -1, the greatest and one past it, a fraction just below the least)
DefineFunction2 "all" regs=7 flags=SuppressThis|SuppressArguments|SuppressSuper () {
 Push -2147483648.5, 2147483648, 2147483647, -1, -2147483648, -4, 33, 0, Infinity, NaN, -2147483649, 4294967301, -0.5, 2.5, -7, 7, 16
 InitArray
 StoreRegister 1
 Pop
 Push -2147483648.5, 2147483648, 2147483647, -1, -2147483648, -4, 33, 0, Infinity, NaN, -2147483649, 4294967301, -0.5, 2.5, -7, 7, 16
 InitArray
 StoreRegister 2
 Pop
 Push 0
 StoreRegister 3
 Pop
outer:
 Push r:3, r:1, "length"
 GetMember
 Less2
 Not
 If done
 Push r:1, r:3
 GetMember
 StoreRegister 5
 Pop
 Push 0
 StoreRegister 4
 Pop
inner:
 Push r:4, r:2, "length"
 GetMember
 Less2
 Not
 If next
 Push r:2, r:4
 GetMember
 StoreRegister 6
 Pop
  Push r:5, r:6
  Modulo
  Trace
  Push r:5, r:6
  BitAnd
  Trace
  Push r:5, r:6
  BitOr
  Trace
  Push r:5, r:6
  BitXor
  Trace
  Push r:5, r:6
  BitLShift
  Trace
  Push r:5, r:6
  BitRShift
  Trace
  Push r:5
  Push r:6
  Modulo
  Trace
  Push r:5
  Push r:6
  BitAnd
  Trace
  Push r:5
  Push r:6
  BitOr
  Trace
  Push r:5
  Push r:6
  BitXor
  Trace
  Push r:5
  Push r:6
  BitLShift
  Trace
  Push r:5
  Push r:6
  BitRShift
  Trace
 Push r:4
 Increment
 StoreRegister 4
 Pop
 Jump inner
next:
 Push r:3
 Increment
 StoreRegister 3
 Pop
 Jump outer
done:
}
Push 0, "all"
CallFunction
Pop
DefineFunction2 "divide" regs=7 flags=SuppressThis|SuppressArguments|SuppressSuper () {
 Push -2147483648.5, 2147483648, 2147483647, -1, -2147483648, -4, 33, 0, Infinity, NaN, -2147483649, 4294967301, -0.5, 2.5, -7, 7, 16
 InitArray
 StoreRegister 1
 Pop
 Push NaN, Infinity, 0.5, 0, -4, 2, 6
 InitArray
 StoreRegister 2
 Pop
 Push 0
 StoreRegister 3
 Pop
outer:
 Push r:3, r:1, "length"
 GetMember
 Less2
 Not
 If done
 Push r:1, r:3
 GetMember
 StoreRegister 5
 Pop
 Push 0
 StoreRegister 4
 Pop
inner:
 Push r:4, r:2, "length"
 GetMember
 Less2
 Not
 If next
 Push r:2, r:4
 GetMember
 StoreRegister 6
 Pop
  Push r:5, r:6
  Divide
  Trace
  Push r:5
  Push r:6
  Divide
  Trace
 Push r:4
 Increment
 StoreRegister 4
 Pop
 Jump inner
next:
 Push r:3
 Increment
 StoreRegister 3
 Pop
 Jump outer
done:
}
Push 0, "divide"
CallFunction
Pop
