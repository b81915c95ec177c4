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
    // Compilers bind XML.settings() and its siblings to these; the public
    // functions the class body defines below serve untyped calls.
    AS3 static function settings():Object {
        return {ignoreComments: XML.ignoreComments, ignoreProcessingInstructions: XML.ignoreProcessingInstructions,
            ignoreWhitespace: XML.ignoreWhitespace, prettyIndent: XML.prettyIndent, prettyPrinting: XML.prettyPrinting};
    }
    AS3 static function setSettings(o:Object = null):void {
        if (o == null) o = XML.AS3::defaultSettings();
        if ("ignoreComments" in o) XML.ignoreComments = o.ignoreComments;
        if ("ignoreProcessingInstructions" in o) XML.ignoreProcessingInstructions = o.ignoreProcessingInstructions;
        if ("ignoreWhitespace" in o) XML.ignoreWhitespace = o.ignoreWhitespace;
        if ("prettyIndent" in o) XML.prettyIndent = o.prettyIndent;
        if ("prettyPrinting" in o) XML.prettyPrinting = o.prettyPrinting;
    }
    AS3 static function defaultSettings():Object {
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
    // The receiver as XML: the return's coercion raises TypeError #1034 for
    // anything else.
    private static function _asXml(o:*):XML {
        return o;
    }

    // Prototype functions for receivers found through the prototype chain:
    // each makes its receiver XML and calls the AS3 method.
    XML.prototype.hasComplexContent = function(...args):* {
        var x:XML = _asXml(this);
        return x.AS3::hasComplexContent.apply(x, args);
    };
    XML.prototype.hasSimpleContent = function(...args):* {
        var x:XML = _asXml(this);
        return x.AS3::hasSimpleContent.apply(x, args);
    };
    XML.prototype.name = function(...args):* {
        var x:XML = _asXml(this);
        return x.AS3::name.apply(x, args);
    };
    XML.prototype.setName = function(...args):* {
        var x:XML = _asXml(this);
        return x.AS3::setName.apply(x, args);
    };
    XML.prototype.namespace = function(...args):* {
        var x:XML = _asXml(this);
        return x.AS3::namespace.apply(x, args);
    };
    XML.prototype.addNamespace = function(...args):* {
        var x:XML = _asXml(this);
        return x.AS3::addNamespace.apply(x, args);
    };
    XML.prototype.setNamespace = function(...args):* {
        var x:XML = _asXml(this);
        return x.AS3::setNamespace.apply(x, args);
    };
    XML.prototype.removeNamespace = function(...args):* {
        var x:XML = _asXml(this);
        return x.AS3::removeNamespace.apply(x, args);
    };
    XML.prototype.namespaceDeclarations = function(...args):* {
        var x:XML = _asXml(this);
        return x.AS3::namespaceDeclarations.apply(x, args);
    };
    XML.prototype.inScopeNamespaces = function(...args):* {
        var x:XML = _asXml(this);
        return x.AS3::inScopeNamespaces.apply(x, args);
    };
    XML.prototype.localName = function(...args):* {
        var x:XML = _asXml(this);
        return x.AS3::localName.apply(x, args);
    };
    XML.prototype.toXMLString = function(...args):* {
        var x:XML = _asXml(this);
        return x.AS3::toXMLString.apply(x, args);
    };
    XML.prototype.child = function(...args):* {
        var x:XML = _asXml(this);
        return x.AS3::child.apply(x, args);
    };
    XML.prototype.childIndex = function(...args):* {
        var x:XML = _asXml(this);
        return x.AS3::childIndex.apply(x, args);
    };
    XML.prototype.children = function(...args):* {
        var x:XML = _asXml(this);
        return x.AS3::children.apply(x, args);
    };
    XML.prototype.contains = function(...args):* {
        var x:XML = _asXml(this);
        return x.AS3::contains.apply(x, args);
    };
    XML.prototype.copy = function(...args):* {
        var x:XML = _asXml(this);
        return x.AS3::copy.apply(x, args);
    };
    XML.prototype.parent = function(...args):* {
        var x:XML = _asXml(this);
        return x.AS3::parent.apply(x, args);
    };
    XML.prototype.elements = function(...args):* {
        var x:XML = _asXml(this);
        return x.AS3::elements.apply(x, args);
    };
    XML.prototype.toString = function(...args):* {
        var x:XML = _asXml(this);
        return x.AS3::toString.apply(x, args);
    };
    XML.prototype.attributes = function(...args):* {
        var x:XML = _asXml(this);
        return x.AS3::attributes.apply(x, args);
    };
    XML.prototype.attribute = function(...args):* {
        var x:XML = _asXml(this);
        return x.AS3::attribute.apply(x, args);
    };
    XML.prototype.nodeKind = function(...args):* {
        var x:XML = _asXml(this);
        return x.AS3::nodeKind.apply(x, args);
    };
    XML.prototype.appendChild = function(...args):* {
        var x:XML = _asXml(this);
        return x.AS3::appendChild.apply(x, args);
    };
    XML.prototype.prependChild = function(...args):* {
        var x:XML = _asXml(this);
        return x.AS3::prependChild.apply(x, args);
    };
    XML.prototype.descendants = function(...args):* {
        var x:XML = _asXml(this);
        return x.AS3::descendants.apply(x, args);
    };
    XML.prototype.text = function(...args):* {
        var x:XML = _asXml(this);
        return x.AS3::text.apply(x, args);
    };
    XML.prototype.normalize = function(...args):* {
        var x:XML = _asXml(this);
        return x.AS3::normalize.apply(x, args);
    };
    XML.prototype.length = function(...args):* {
        var x:XML = _asXml(this);
        return x.AS3::length.apply(x, args);
    };
    XML.prototype.toJSON = function(k:String):* {
        return "XML";
    };
    XML.prototype.comments = function(...args):* {
        var x:XML = _asXml(this);
        return x.AS3::comments.apply(x, args);
    };
    XML.prototype.processingInstructions = function(...args):* {
        var x:XML = _asXml(this);
        return x.AS3::processingInstructions.apply(x, args);
    };
    XML.prototype.insertChildAfter = function(...args):* {
        var x:XML = _asXml(this);
        return x.AS3::insertChildAfter.apply(x, args);
    };
    XML.prototype.insertChildBefore = function(...args):* {
        var x:XML = _asXml(this);
        return x.AS3::insertChildBefore.apply(x, args);
    };
    XML.prototype.replace = function(...args):* {
        var x:XML = _asXml(this);
        return x.AS3::replace.apply(x, args);
    };
    XML.prototype.setChildren = function(...args):* {
        var x:XML = _asXml(this);
        return x.AS3::setChildren.apply(x, args);
    };
    XML.prototype.setLocalName = function(...args):* {
        var x:XML = _asXml(this);
        return x.AS3::setLocalName.apply(x, args);
    };
    XML.prototype.setPropertyIsEnumerable("hasComplexContent", false);
    XML.prototype.setPropertyIsEnumerable("hasSimpleContent", false);
    XML.prototype.setPropertyIsEnumerable("name", false);
    XML.prototype.setPropertyIsEnumerable("setName", false);
    XML.prototype.setPropertyIsEnumerable("namespace", false);
    XML.prototype.setPropertyIsEnumerable("addNamespace", false);
    XML.prototype.setPropertyIsEnumerable("setNamespace", false);
    XML.prototype.setPropertyIsEnumerable("removeNamespace", false);
    XML.prototype.setPropertyIsEnumerable("namespaceDeclarations", false);
    XML.prototype.setPropertyIsEnumerable("inScopeNamespaces", false);
    XML.prototype.setPropertyIsEnumerable("localName", false);
    XML.prototype.setPropertyIsEnumerable("toXMLString", false);
    XML.prototype.setPropertyIsEnumerable("child", false);
    XML.prototype.setPropertyIsEnumerable("childIndex", false);
    XML.prototype.setPropertyIsEnumerable("children", false);
    XML.prototype.setPropertyIsEnumerable("contains", false);
    XML.prototype.setPropertyIsEnumerable("copy", false);
    XML.prototype.setPropertyIsEnumerable("parent", false);
    XML.prototype.setPropertyIsEnumerable("elements", false);
    XML.prototype.setPropertyIsEnumerable("toString", false);
    XML.prototype.setPropertyIsEnumerable("attributes", false);
    XML.prototype.setPropertyIsEnumerable("attribute", false);
    XML.prototype.setPropertyIsEnumerable("nodeKind", false);
    XML.prototype.setPropertyIsEnumerable("appendChild", false);
    XML.prototype.setPropertyIsEnumerable("prependChild", false);
    XML.prototype.setPropertyIsEnumerable("descendants", false);
    XML.prototype.setPropertyIsEnumerable("text", false);
    XML.prototype.setPropertyIsEnumerable("normalize", false);
    XML.prototype.setPropertyIsEnumerable("length", false);
    XML.prototype.setPropertyIsEnumerable("toJSON", false);
    XML.prototype.setPropertyIsEnumerable("comments", false);
    XML.prototype.setPropertyIsEnumerable("processingInstructions", false);
    XML.prototype.setPropertyIsEnumerable("insertChildAfter", false);
    XML.prototype.setPropertyIsEnumerable("insertChildBefore", false);
    XML.prototype.setPropertyIsEnumerable("replace", false);
    XML.prototype.setPropertyIsEnumerable("setChildren", false);
    XML.prototype.setPropertyIsEnumerable("setLocalName", false);
    XML.public::settings = function():Object {
        return XML.AS3::settings();
    };
    XML.public::setSettings = function(o:Object = null):void {
        XML.AS3::setSettings(o);
    };
    XML.public::defaultSettings = function():Object {
        return XML.AS3::defaultSettings();
    };
    Object(XML).setPropertyIsEnumerable("settings", false);
    Object(XML).setPropertyIsEnumerable("setSettings", false);
    Object(XML).setPropertyIsEnumerable("defaultSettings", false);
}
}
