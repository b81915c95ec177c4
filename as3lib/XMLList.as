package {
public final dynamic class XMLList {
    public function XMLList(value:* = void 0) {}
    AS3 native function length():int;
    AS3 native function children():XMLList;
    AS3 native function toXMLString():String;
    AS3 native function toString():String;
    public static const length:int = 1;
}
}
