package avm2.intrinsics.memory {
public native function casi32(addr:int, expectedVal:int, newVal:int):int;
}
