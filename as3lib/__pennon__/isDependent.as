package __pennon__ {
public native function isDependent(s:String):Boolean;
}
