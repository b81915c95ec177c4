package __AS3__.vec {
internal final dynamic class Vector$int {
    public function Vector$int(length:uint = 0, fixed:Boolean = false) {
        this.init(length, fixed);
    }
    private native function init(length:uint, fixed:Boolean):void;
    public native function get length():uint;
    public native function set length(n:uint):void;
    public native function get fixed():Boolean;
    public native function set fixed(f:Boolean):void;
    AS3 native function push(...args):uint;
    AS3 native function pop():int;
    AS3 native function indexOf(searchElement:int, fromIndex:* = 0):Number;
    AS3 native function join(sep:String = ","):String;
    AS3 native function lastIndexOf(searchElement:int, fromIndex:* = 0x7fffffff):Number;
    AS3 native function shift():int;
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
    AS3 native function insertAt(index:int, element:int):void;
    AS3 native function removeAt(index:int):int;

    // The receiver as this class: the return's coercion raises TypeError
    // #1034 for anything else.
    private static function _asVector(o:*):Vector$int {
        return o;
    }

    // Prototype functions for receivers found through the prototype chain
    // (untyped calls): each makes its receiver this class and calls the AS3
    // method.
    Vector$int.prototype.concat = function(...args):* {
        var v:Vector$int = _asVector(this);
        return v.AS3::concat.apply(v, args);
    };
    Vector$int.prototype.every = function(callback:Function, thisObject:Object = null):Boolean {
        var v:Vector$int = _asVector(this);
        return v.AS3::every(callback, thisObject);
    };
    Vector$int.prototype.filter = function(callback:Function, thisObject:Object = null):* {
        var v:Vector$int = _asVector(this);
        return v.AS3::filter(callback, thisObject);
    };
    Vector$int.prototype.forEach = function(callback:Function, thisObject:Object = null):void {
        var v:Vector$int = _asVector(this);
        v.AS3::forEach(callback, thisObject);
    };
    Vector$int.prototype.indexOf = function(searchElement:int, fromIndex:* = 0):Number {
        var v:Vector$int = _asVector(this);
        return v.AS3::indexOf(searchElement, fromIndex);
    };
    Vector$int.prototype.join = function(sep:String = ","):String {
        var v:Vector$int = _asVector(this);
        return v.AS3::join(sep);
    };
    Vector$int.prototype.lastIndexOf = function(searchElement:int, fromIndex:* = 0x7fffffff):Number {
        var v:Vector$int = _asVector(this);
        return v.AS3::lastIndexOf(searchElement, fromIndex);
    };
    Vector$int.prototype.map = function(callback:Function, thisObject:Object = null):* {
        var v:Vector$int = _asVector(this);
        return v.AS3::map(callback, thisObject);
    };
    Vector$int.prototype.pop = function():int {
        var v:Vector$int = _asVector(this);
        return v.AS3::pop();
    };
    Vector$int.prototype.push = function(...args):uint {
        var v:Vector$int = _asVector(this);
        return v.AS3::push.apply(v, args);
    };
    Vector$int.prototype.reverse = function():* {
        var v:Vector$int = _asVector(this);
        return v.AS3::reverse();
    };
    Vector$int.prototype.shift = function():int {
        var v:Vector$int = _asVector(this);
        return v.AS3::shift();
    };
    Vector$int.prototype.slice = function(start:Number = 0, end:Number = 0x7fffffff):* {
        var v:Vector$int = _asVector(this);
        return v.AS3::slice(start, end);
    };
    Vector$int.prototype.some = function(callback:Function, thisObject:Object = null):Boolean {
        var v:Vector$int = _asVector(this);
        return v.AS3::some(callback, thisObject);
    };
    Vector$int.prototype.sort = function(compareFunction:* = void 0):* {
        var v:Vector$int = _asVector(this);
        return v.AS3::sort(compareFunction);
    };
    Vector$int.prototype.splice = function(start:Number, deleteCount:Number, ...items):* {
        var v:Vector$int = _asVector(this);
        return v.AS3::splice.apply(v, [start, deleteCount].AS3::concat(items));
    };
    Vector$int.prototype.toLocaleString = function():String {
        var v:Vector$int = _asVector(this);
        return v.AS3::toString();
    };
    Vector$int.prototype.toString = function():String {
        var v:Vector$int = _asVector(this);
        return v.AS3::toString();
    };
    Vector$int.prototype.unshift = function(...args):uint {
        var v:Vector$int = _asVector(this);
        return v.AS3::unshift.apply(v, args);
    };
    Vector$int.prototype.setPropertyIsEnumerable("concat", false);
    Vector$int.prototype.setPropertyIsEnumerable("every", false);
    Vector$int.prototype.setPropertyIsEnumerable("filter", false);
    Vector$int.prototype.setPropertyIsEnumerable("forEach", false);
    Vector$int.prototype.setPropertyIsEnumerable("indexOf", false);
    Vector$int.prototype.setPropertyIsEnumerable("join", false);
    Vector$int.prototype.setPropertyIsEnumerable("lastIndexOf", false);
    Vector$int.prototype.setPropertyIsEnumerable("map", false);
    Vector$int.prototype.setPropertyIsEnumerable("pop", false);
    Vector$int.prototype.setPropertyIsEnumerable("push", false);
    Vector$int.prototype.setPropertyIsEnumerable("reverse", false);
    Vector$int.prototype.setPropertyIsEnumerable("shift", false);
    Vector$int.prototype.setPropertyIsEnumerable("slice", false);
    Vector$int.prototype.setPropertyIsEnumerable("some", false);
    Vector$int.prototype.setPropertyIsEnumerable("sort", false);
    Vector$int.prototype.setPropertyIsEnumerable("splice", false);
    Vector$int.prototype.setPropertyIsEnumerable("toLocaleString", false);
    Vector$int.prototype.setPropertyIsEnumerable("toString", false);
    Vector$int.prototype.setPropertyIsEnumerable("unshift", false);
}
}
