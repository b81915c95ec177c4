package {
public final class String {
    public function String(value:* = "") {}
    public native function get length():int;
    AS3 static native function fromCharCode(...codes):String;
    public static const length:int = 1;
    AS3 native function charAt(i:Number = 0):String;
    AS3 native function charCodeAt(i:Number = 0):Number;
    AS3 native function concat(...args):String;
    AS3 native function indexOf(s:String = "undefined", i:Number = 0):int;
    AS3 native function lastIndexOf(s:String = "undefined", i:Number = 2147483647):int;
    AS3 native function localeCompare(other:* = void 0):int;
    AS3 native function match(pattern:* = void 0):Array;
    AS3 native function replace(pattern:* = void 0, repl:* = void 0):String;
    AS3 native function search(pattern:* = void 0):int;
    AS3 native function slice(start:Number = 0, end:Number = 2147483647):String;
    AS3 native function split(delim:* = void 0, limit:* = 4294967295):Array;
    AS3 native function substr(start:Number = 0, len:Number = 2147483647):String;
    AS3 native function substring(start:Number = 0, end:Number = 2147483647):String;
    AS3 native function toLowerCase():String;
    AS3 native function toUpperCase():String;
    AS3 native function toLocaleLowerCase():String;
    AS3 native function toLocaleUpperCase():String;
    AS3 native function toString():String;
    AS3 native function valueOf():String;

    // The receiver as a String: undefined and null fail as a call on null.
    private static function _asString(o:*):String {
        if (o === undefined || o === null) Error.throwError(TypeError, 1009);
        return String(o);
    }

    // The compiler reads the class's own name inside the initializer's
    // closures as their receiver: they ask these instead.
    private static function _isPrototype(o:*):Boolean {
        return o === String.prototype;
    }
    private static function _isString(o:*):Boolean {
        return o is String;
    }

    // Untyped code reads the public name: the class object holds it.
    String.public::fromCharCode = function(...codes):String {
        return _fromCharCodes(codes);
    };
    private static function _fromCharCodes(codes:Array):String {
        return String.AS3::fromCharCode.apply(null, codes);
    }
    Object(String).setPropertyIsEnumerable("fromCharCode", false);

    // Prototype functions for receivers found through the prototype chain:
    // each makes its receiver a String and calls the AS3 method.
    String.prototype.charAt = function(i:Number = 0):String {
        var s:String = _asString(this);
        return s.AS3::charAt(i);
    };
    String.prototype.charCodeAt = function(i:Number = 0):Number {
        var s:String = _asString(this);
        return s.AS3::charCodeAt(i);
    };
    String.prototype.concat = function(...args):String {
        var s:String = _asString(this);
        return s.AS3::concat.apply(s, args);
    };
    String.prototype.indexOf = function(s:String = "undefined", i:Number = 0):int {
        var t:String = _asString(this);
        return t.AS3::indexOf(s, i);
    };
    String.prototype.lastIndexOf = function(s:String = "undefined", i:Number = 2147483647):int {
        var t:String = _asString(this);
        return t.AS3::lastIndexOf(s, i);
    };
    String.prototype.localeCompare = function(other:* = void 0):int {
        var s:String = _asString(this);
        return s.AS3::localeCompare(other);
    };
    String.prototype.match = function(pattern:* = void 0):Array {
        var s:String = _asString(this);
        return s.AS3::match(pattern);
    };
    String.prototype.replace = function(pattern:* = void 0, repl:* = void 0):String {
        var s:String = _asString(this);
        return s.AS3::replace(pattern, repl);
    };
    String.prototype.search = function(pattern:* = void 0):int {
        var s:String = _asString(this);
        return s.AS3::search(pattern);
    };
    String.prototype.slice = function(start:Number = 0, end:Number = 2147483647):String {
        var s:String = _asString(this);
        return s.AS3::slice(start, end);
    };
    String.prototype.split = function(delim:* = void 0, limit:* = 4294967295):Array {
        var s:String = _asString(this);
        return s.AS3::split(delim, limit);
    };
    String.prototype.substr = function(start:Number = 0, len:Number = 2147483647):String {
        var s:String = _asString(this);
        return s.AS3::substr(start, len);
    };
    String.prototype.substring = function(start:Number = 0, end:Number = 2147483647):String {
        var s:String = _asString(this);
        return s.AS3::substring(start, end);
    };
    String.prototype.toLocaleLowerCase = function():String {
        var s:String = _asString(this);
        return s.AS3::toLowerCase();
    };
    String.prototype.toLocaleUpperCase = function():String {
        var s:String = _asString(this);
        return s.AS3::toUpperCase();
    };
    String.prototype.toLowerCase = function():String {
        var s:String = _asString(this);
        return s.AS3::toLowerCase();
    };
    String.prototype.toUpperCase = function():String {
        var s:String = _asString(this);
        return s.AS3::toUpperCase();
    };
    String.prototype.toString = function():String {
        if (_isPrototype(this)) return "";
        if (!_isString(this)) Error.throwError(TypeError, 1004, "String.prototype.toString");
        return this;
    };
    String.prototype.valueOf = function():String {
        if (_isPrototype(this)) return "";
        if (!_isString(this)) Error.throwError(TypeError, 1004, "String.prototype.valueOf");
        return this;
    };
    String.prototype.setPropertyIsEnumerable("charAt", false);
    String.prototype.setPropertyIsEnumerable("charCodeAt", false);
    String.prototype.setPropertyIsEnumerable("concat", false);
    String.prototype.setPropertyIsEnumerable("indexOf", false);
    String.prototype.setPropertyIsEnumerable("lastIndexOf", false);
    String.prototype.setPropertyIsEnumerable("localeCompare", false);
    String.prototype.setPropertyIsEnumerable("match", false);
    String.prototype.setPropertyIsEnumerable("replace", false);
    String.prototype.setPropertyIsEnumerable("search", false);
    String.prototype.setPropertyIsEnumerable("slice", false);
    String.prototype.setPropertyIsEnumerable("split", false);
    String.prototype.setPropertyIsEnumerable("substr", false);
    String.prototype.setPropertyIsEnumerable("substring", false);
    String.prototype.setPropertyIsEnumerable("toLocaleLowerCase", false);
    String.prototype.setPropertyIsEnumerable("toLocaleUpperCase", false);
    String.prototype.setPropertyIsEnumerable("toLowerCase", false);
    String.prototype.setPropertyIsEnumerable("toUpperCase", false);
    String.prototype.setPropertyIsEnumerable("toString", false);
    String.prototype.setPropertyIsEnumerable("valueOf", false);
}
}
