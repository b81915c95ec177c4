package {
public native function isNaN(n:Number = 0 / 0):Boolean;
}
