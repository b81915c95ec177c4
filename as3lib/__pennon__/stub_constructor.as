package __pennon__ {
public native function stub_constructor(className:String, note:String = null):void;
}
