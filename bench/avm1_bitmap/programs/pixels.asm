; The movie's script: every frame writes the 256 x 256 pixels of a
; transparent BitmapData with setPixel32, then reads them back with
; getPixel32; the 100th frame traces the sum of what it read. Counters and
; the bitmap in registers, names in the constant pool, as compilers write them.
ConstantPool "flash" "display" "BitmapData" "bm" "setPixel32" "getPixel32" "_root" "onEnterFrame" "frames" "trace"
Push c:3, 0, true, 256, 256, 4, c:0
GetVariable
Push c:1
GetMember
Push c:2
NewMethod
DefineLocal
Push c:8, 0
DefineLocal
Push c:6
GetVariable
Push c:7
DefineFunction2 "" regs=5 flags=SuppressThis|SuppressArguments|SuppressSuper () {
 Push c:3
 GetVariable
 StoreRegister 1
 Pop
 Push 0
 StoreRegister 2
 Pop
write_row:
 Push r:2, 256
 Less2
 Not
 If written
 Push 0
 StoreRegister 3
 Pop
write_pixel:
 Push r:3, 256
 Less2
 Not
 If write_next_row
 Push d:2147483648, r:3, 8
 BitLShift
 BitOr
 Push r:2
 BitOr
 Push r:2, r:3, 3, r:1, c:4
 CallMethod
 Pop
 Push r:3
 Increment
 StoreRegister 3
 Pop
 Jump write_pixel
write_next_row:
 Push r:2
 Increment
 StoreRegister 2
 Pop
 Jump write_row
written:
 Push 0
 StoreRegister 4
 Pop
 Push 0
 StoreRegister 2
 Pop
read_row:
 Push r:2, 256
 Less2
 Not
 If read
 Push 0
 StoreRegister 3
 Pop
read_pixel:
 Push r:3, 256
 Less2
 Not
 If read_next_row
 Push r:4, r:2, r:3, 2, r:1, c:5
 CallMethod
 Push 16777215
 BitAnd
 Add2
 StoreRegister 4
 Pop
 Push r:3
 Increment
 StoreRegister 3
 Pop
 Jump read_pixel
read_next_row:
 Push r:2
 Increment
 StoreRegister 2
 Pop
 Jump read_row
read:
 Push c:8, c:8
 GetVariable
 Increment
 SetVariable
 Push c:8
 GetVariable
 Push 100
 Equals2
 Not
 If done
 Push r:4, 1, c:9
 CallFunction
 Pop
done:
}
SetMember
End
