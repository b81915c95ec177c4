package __AS3__.vec {
internal final dynamic class Vector$double {
    public function Vector$double(length:uint = 0, fixed:Boolean = false) {
        this.init(length, fixed);
    }
    private native function init(length:uint, fixed:Boolean):void;
    public native function get length():uint;
    public native function set length(n:uint):void;
    public native function get fixed():Boolean;
    public native function set fixed(f:Boolean):void;
    AS3 native function push(...args):uint;
    AS3 native function pop():Number;
    AS3 native function indexOf(searchElement:Number, fromIndex:* = 0):Number;
    AS3 native function join(sep:String = ","):String;
    AS3 native function lastIndexOf(searchElement:Number, fromIndex:* = 0x7fffffff):Number;
    AS3 native function shift():Number;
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
    AS3 native function insertAt(index:int, element:Number):void;
    AS3 native function removeAt(index:int):Number;

    // The receiver as this class: the return's coercion raises TypeError
    // #1034 for anything else.
    private static function _asVector(o:*):Vector$double {
        return o;
    }

    // Prototype functions for receivers found through the prototype chain
    // (untyped calls): each makes its receiver this class and calls the AS3
    // method.
    Vector$double.prototype.concat = function(...args):* {
        var v:Vector$double = _asVector(this);
        return v.AS3::concat.apply(v, args);
    };
    Vector$double.prototype.every = function(callback:Function, thisObject:Object = null):Boolean {
        var v:Vector$double = _asVector(this);
        return v.AS3::every(callback, thisObject);
    };
    Vector$double.prototype.filter = function(callback:Function, thisObject:Object = null):* {
        var v:Vector$double = _asVector(this);
        return v.AS3::filter(callback, thisObject);
    };
    Vector$double.prototype.forEach = function(callback:Function, thisObject:Object = null):void {
        var v:Vector$double = _asVector(this);
        v.AS3::forEach(callback, thisObject);
    };
    Vector$double.prototype.indexOf = function(searchElement:Number, fromIndex:* = 0):Number {
        var v:Vector$double = _asVector(this);
        return v.AS3::indexOf(searchElement, fromIndex);
    };
    Vector$double.prototype.join = function(sep:String = ","):String {
        var v:Vector$double = _asVector(this);
        return v.AS3::join(sep);
    };
    Vector$double.prototype.lastIndexOf = function(searchElement:Number, fromIndex:* = 0x7fffffff):Number {
        var v:Vector$double = _asVector(this);
        return v.AS3::lastIndexOf(searchElement, fromIndex);
    };
    Vector$double.prototype.map = function(callback:Function, thisObject:Object = null):* {
        var v:Vector$double = _asVector(this);
        return v.AS3::map(callback, thisObject);
    };
    Vector$double.prototype.pop = function():Number {
        var v:Vector$double = _asVector(this);
        return v.AS3::pop();
    };
    Vector$double.prototype.push = function(...args):uint {
        var v:Vector$double = _asVector(this);
        return v.AS3::push.apply(v, args);
    };
    Vector$double.prototype.reverse = function():* {
        var v:Vector$double = _asVector(this);
        return v.AS3::reverse();
    };
    Vector$double.prototype.shift = function():Number {
        var v:Vector$double = _asVector(this);
        return v.AS3::shift();
    };
    Vector$double.prototype.slice = function(start:Number = 0, end:Number = 0x7fffffff):* {
        var v:Vector$double = _asVector(this);
        return v.AS3::slice(start, end);
    };
    Vector$double.prototype.some = function(callback:Function, thisObject:Object = null):Boolean {
        var v:Vector$double = _asVector(this);
        return v.AS3::some(callback, thisObject);
    };
    Vector$double.prototype.sort = function(compareFunction:* = void 0):* {
        var v:Vector$double = _asVector(this);
        return v.AS3::sort(compareFunction);
    };
    Vector$double.prototype.splice = function(start:Number, deleteCount:Number, ...items):* {
        var v:Vector$double = _asVector(this);
        return v.AS3::splice.apply(v, [start, deleteCount].AS3::concat(items));
    };
    Vector$double.prototype.toLocaleString = function():String {
        var v:Vector$double = _asVector(this);
        return v.AS3::toString();
    };
    Vector$double.prototype.toString = function():String {
        var v:Vector$double = _asVector(this);
        return v.AS3::toString();
    };
    Vector$double.prototype.unshift = function(...args):uint {
        var v:Vector$double = _asVector(this);
        return v.AS3::unshift.apply(v, args);
    };
    Vector$double.prototype.setPropertyIsEnumerable("concat", false);
    Vector$double.prototype.setPropertyIsEnumerable("every", false);
    Vector$double.prototype.setPropertyIsEnumerable("filter", false);
    Vector$double.prototype.setPropertyIsEnumerable("forEach", false);
    Vector$double.prototype.setPropertyIsEnumerable("indexOf", false);
    Vector$double.prototype.setPropertyIsEnumerable("join", false);
    Vector$double.prototype.setPropertyIsEnumerable("lastIndexOf", false);
    Vector$double.prototype.setPropertyIsEnumerable("map", false);
    Vector$double.prototype.setPropertyIsEnumerable("pop", false);
    Vector$double.prototype.setPropertyIsEnumerable("push", false);
    Vector$double.prototype.setPropertyIsEnumerable("reverse", false);
    Vector$double.prototype.setPropertyIsEnumerable("shift", false);
    Vector$double.prototype.setPropertyIsEnumerable("slice", false);
    Vector$double.prototype.setPropertyIsEnumerable("some", false);
    Vector$double.prototype.setPropertyIsEnumerable("sort", false);
    Vector$double.prototype.setPropertyIsEnumerable("splice", false);
    Vector$double.prototype.setPropertyIsEnumerable("toLocaleString", false);
    Vector$double.prototype.setPropertyIsEnumerable("toString", false);
    Vector$double.prototype.setPropertyIsEnumerable("unshift", false);
}
}
