package __pennon__ {
public native function stub_method(className:String, method:String, note:String = null):void;
}
