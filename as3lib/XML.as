package {
public final dynamic class XML {
    public function XML(value:* = void 0) {}
    AS3 native function appendChild(child:*):XML;
    AS3 native function prependChild(child:*):XML;
    AS3 native function attribute(name:*):XMLList;
    AS3 native function attributes():XMLList;
    AS3 native function child(name:*):XMLList;
    AS3 native function childIndex():int;
    AS3 native function children():XMLList;
    AS3 native function copy():XML;
    AS3 native function descendants(name:* = "*"):XMLList;
    AS3 native function elements(name:* = "*"):XMLList;
    AS3 native function hasComplexContent():Boolean;
    AS3 native function hasSimpleContent():Boolean;
    AS3 native function length():int;
    AS3 native function localName():Object;
    AS3 native function name():Object;
    AS3 native function nodeKind():String;
    AS3 native function notification():Function;
    AS3 native function setNotification(f:Function):*;
    AS3 native function parent():*;
    AS3 native function setChildren(value:*):XML;
    AS3 native function text():XMLList;
    AS3 native function toXMLString():String;
    AS3 native function toString():String;
    AS3 native function valueOf():XML;
    public static native function get ignoreComments():Boolean;
    public static native function set ignoreComments(v:Boolean):void;
    public static native function get ignoreProcessingInstructions():Boolean;
    public static native function set ignoreProcessingInstructions(v:Boolean):void;
    public static native function get ignoreWhitespace():Boolean;
    public static native function set ignoreWhitespace(v:Boolean):void;
    public static native function get prettyIndent():int;
    public static native function set prettyIndent(v:int):void;
    public static native function get prettyPrinting():Boolean;
    public static native function set prettyPrinting(v:Boolean):void;
    public static const length:int = 1;
}
}
