package avm2.intrinsics.memory {
public native function mfence():void;
}
