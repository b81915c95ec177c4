package {
public final dynamic class XMLList {
    public function XMLList(value:* = void 0) {}
    AS3 native function attribute(name:*):XMLList;
    AS3 native function attributes():XMLList;
    AS3 native function child(name:*):XMLList;
    AS3 native function children():XMLList;
    AS3 native function copy():XMLList;
    AS3 native function descendants(name:* = "*"):XMLList;
    AS3 native function elements(name:* = "*"):XMLList;
    AS3 native function hasComplexContent():Boolean;
    AS3 native function hasSimpleContent():Boolean;
    AS3 native function length():int;
    AS3 native function parent():*;
    AS3 native function text():XMLList;
    AS3 native function toXMLString():String;
    AS3 native function toString():String;
    AS3 native function valueOf():XMLList;
    public static const length:int = 1;
}
}
