package {
public final dynamic class XML {
    public function XML(value:* = void 0) {}
    AS3 native function attributes():XMLList;
    AS3 native function children():XMLList;
    AS3 native function localName():Object;
    AS3 native function name():Object;
    AS3 native function toXMLString():String;
    AS3 native function toString():String;
    public static native function get ignoreWhitespace():Boolean;
    public static native function set ignoreWhitespace(v:Boolean):void;
    public static native function get prettyPrinting():Boolean;
    public static native function set prettyPrinting(v:Boolean):void;
    public static const length:int = 1;
}
}
