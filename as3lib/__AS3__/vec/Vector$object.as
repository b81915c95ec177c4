package __AS3__.vec {
internal final dynamic class Vector$object {
    public function Vector$object(length:uint = 0, fixed:Boolean = false) {
        this.init(length, fixed);
    }
    private native function init(length:uint, fixed:Boolean):void;
    public native function get length():uint;
    public native function set length(n:uint):void;
    public native function get fixed():Boolean;
    public native function set fixed(f:Boolean):void;
    AS3 native function push(...args):uint;
    AS3 native function pop():*;
    AS3 native function indexOf(searchElement:*, fromIndex:* = 0):Number;
    AS3 native function join(sep:String = ","):String;
    AS3 native function lastIndexOf(searchElement:*, fromIndex:* = 0x7fffffff):Number;
    AS3 native function shift():*;
    AS3 native function unshift(...args):uint;
    AS3 native function concat(...args):*;
    AS3 native function reverse():*;
    AS3 native function slice(start:Number = 0, end:Number = 0x7fffffff):*;
    AS3 native function sort(compareFunction:* = void 0):*;
    AS3 native function splice(start:Number, deleteCount:Number, ...items):*;
    AS3 native function toString():String;
    AS3 native function every(callback:Function, thisObject:Object = null):Boolean;
    AS3 native function forEach(callback:Function, thisObject:Object = null):void;
    AS3 function some(callback:Function, thisObject:Object = null):Boolean {
        return this._some(callback, thisObject);
    }
    private native function _some(callback:Function, thisObject:Object):Boolean;
    AS3 native function filter(callback:Function, thisObject:Object = null):*;
    AS3 native function map(callback:Function, thisObject:Object = null):*;
    AS3 native function insertAt(index:int, element:*):void;
    AS3 native function removeAt(index:int):*;

    // The receiver as this class: the return's coercion raises TypeError
    // #1034 for anything else.
    private static function _asVector(o:*):Vector$object {
        return o;
    }

    // Prototype functions for receivers found through the prototype chain
    // (untyped calls): each makes its receiver this class and calls the AS3
    // method.
    Vector$object.prototype.concat = function(...args):* {
        var v:Vector$object = _asVector(this);
        return v.AS3::concat.apply(v, args);
    };
    Vector$object.prototype.every = function(callback:Function, thisObject:Object = null):Boolean {
        var v:Vector$object = _asVector(this);
        return v.AS3::every(callback, thisObject);
    };
    Vector$object.prototype.filter = function(callback:Function, thisObject:Object = null):* {
        var v:Vector$object = _asVector(this);
        return v.AS3::filter(callback, thisObject);
    };
    Vector$object.prototype.forEach = function(callback:Function, thisObject:Object = null):void {
        var v:Vector$object = _asVector(this);
        v.AS3::forEach(callback, thisObject);
    };
    Vector$object.prototype.indexOf = function(searchElement:*, fromIndex:* = 0):Number {
        var v:Vector$object = _asVector(this);
        return v.AS3::indexOf(searchElement, fromIndex);
    };
    Vector$object.prototype.join = function(sep:String = ","):String {
        var v:Vector$object = _asVector(this);
        return v.AS3::join(sep);
    };
    Vector$object.prototype.lastIndexOf = function(searchElement:*, fromIndex:* = 0x7fffffff):Number {
        var v:Vector$object = _asVector(this);
        return v.AS3::lastIndexOf(searchElement, fromIndex);
    };
    Vector$object.prototype.map = function(callback:Function, thisObject:Object = null):* {
        var v:Vector$object = _asVector(this);
        return v.AS3::map(callback, thisObject);
    };
    Vector$object.prototype.pop = function():* {
        var v:Vector$object = _asVector(this);
        return v.AS3::pop();
    };
    Vector$object.prototype.push = function(...args):uint {
        var v:Vector$object = _asVector(this);
        return v.AS3::push.apply(v, args);
    };
    Vector$object.prototype.reverse = function():* {
        var v:Vector$object = _asVector(this);
        return v.AS3::reverse();
    };
    Vector$object.prototype.shift = function():* {
        var v:Vector$object = _asVector(this);
        return v.AS3::shift();
    };
    Vector$object.prototype.slice = function(start:Number = 0, end:Number = 0x7fffffff):* {
        var v:Vector$object = _asVector(this);
        return v.AS3::slice(start, end);
    };
    Vector$object.prototype.some = function(callback:Function, thisObject:Object = null):Boolean {
        var v:Vector$object = _asVector(this);
        return v.AS3::some(callback, thisObject);
    };
    Vector$object.prototype.sort = function(compareFunction:* = void 0):* {
        var v:Vector$object = _asVector(this);
        return v.AS3::sort(compareFunction);
    };
    Vector$object.prototype.splice = function(start:Number, deleteCount:Number, ...items):* {
        var v:Vector$object = _asVector(this);
        return v.AS3::splice.apply(v, [start, deleteCount].AS3::concat(items));
    };
    Vector$object.prototype.toLocaleString = function():String {
        var v:Vector$object = _asVector(this);
        return v.AS3::toString();
    };
    Vector$object.prototype.toString = function():String {
        var v:Vector$object = _asVector(this);
        return v.AS3::toString();
    };
    Vector$object.prototype.unshift = function(...args):uint {
        var v:Vector$object = _asVector(this);
        return v.AS3::unshift.apply(v, args);
    };
    Vector$object.prototype.setPropertyIsEnumerable("concat", false);
    Vector$object.prototype.setPropertyIsEnumerable("every", false);
    Vector$object.prototype.setPropertyIsEnumerable("filter", false);
    Vector$object.prototype.setPropertyIsEnumerable("forEach", false);
    Vector$object.prototype.setPropertyIsEnumerable("indexOf", false);
    Vector$object.prototype.setPropertyIsEnumerable("join", false);
    Vector$object.prototype.setPropertyIsEnumerable("lastIndexOf", false);
    Vector$object.prototype.setPropertyIsEnumerable("map", false);
    Vector$object.prototype.setPropertyIsEnumerable("pop", false);
    Vector$object.prototype.setPropertyIsEnumerable("push", false);
    Vector$object.prototype.setPropertyIsEnumerable("reverse", false);
    Vector$object.prototype.setPropertyIsEnumerable("shift", false);
    Vector$object.prototype.setPropertyIsEnumerable("slice", false);
    Vector$object.prototype.setPropertyIsEnumerable("some", false);
    Vector$object.prototype.setPropertyIsEnumerable("sort", false);
    Vector$object.prototype.setPropertyIsEnumerable("splice", false);
    Vector$object.prototype.setPropertyIsEnumerable("toLocaleString", false);
    Vector$object.prototype.setPropertyIsEnumerable("toString", false);
    Vector$object.prototype.setPropertyIsEnumerable("unshift", false);
}
}
