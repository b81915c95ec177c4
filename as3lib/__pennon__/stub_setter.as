package __pennon__ {
public native function stub_setter(className:String, property:String):void;
}
