package __pennon__ {
public native function stub_getter(className:String, property:String):void;
}
