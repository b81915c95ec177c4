package {
public native function isFinite(n:Number = 0 / 0):Boolean;
}
