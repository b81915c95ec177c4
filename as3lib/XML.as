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
    AS3 native function addNamespace(ns:*):XML;
    AS3 native function comments():XMLList;
    AS3 native function contains(value:*):Boolean;
    AS3 native function inScopeNamespaces():Array;
    AS3 native function insertChildAfter(child1:*, child2:*):*;
    AS3 native function insertChildBefore(child1:*, child2:*):*;
    AS3 function namespace(...rest):* {
        return rest.length > 0 ? namespace_internal_impl(true, rest[0]) : namespace_internal_impl(false);
    }
    AS3 native function namespace_internal_impl(hasPrefix:Boolean, prefix:String = null):*;
    AS3 native function namespaceDeclarations():Array;
    AS3 native function normalize():XML;
    AS3 native function processingInstructions(name:* = "*"):XMLList;
    AS3 native function removeNamespace(ns:*):XML;
    AS3 native function replace(propertyName:*, value:*):XML;
    AS3 native function setLocalName(name:*):void;
    AS3 native function setName(name:*):void;
    AS3 native function setNamespace(ns:*):void;
    public static function settings():Object {
        return {ignoreComments: XML.ignoreComments, ignoreProcessingInstructions: XML.ignoreProcessingInstructions,
            ignoreWhitespace: XML.ignoreWhitespace, prettyIndent: XML.prettyIndent, prettyPrinting: XML.prettyPrinting};
    }
    public static function setSettings(o:Object = null):void {
        if (o == null) o = defaultSettings();
        if ("ignoreComments" in o) XML.ignoreComments = o.ignoreComments;
        if ("ignoreProcessingInstructions" in o) XML.ignoreProcessingInstructions = o.ignoreProcessingInstructions;
        if ("ignoreWhitespace" in o) XML.ignoreWhitespace = o.ignoreWhitespace;
        if ("prettyIndent" in o) XML.prettyIndent = o.prettyIndent;
        if ("prettyPrinting" in o) XML.prettyPrinting = o.prettyPrinting;
    }
    public static function defaultSettings():Object {
        return {ignoreComments: true, ignoreProcessingInstructions: true, ignoreWhitespace: true, prettyIndent: 2,
            prettyPrinting: true};
    }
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
