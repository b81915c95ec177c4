package {
public dynamic class Function {
    public native function get prototype():*;
    public native function set prototype(p:*):void;
    public native function get length():int;
    AS3 native function call(thisArg:* = void 0, ...args):*;
    AS3 native function apply(thisArg:* = void 0, argArray:* = void 0):*;
    private static native function _initFunctionClass():void;
    public static native function createDummyFunction():Function;
    public static const length:int = 1;
    private static function _asFunction(o:*):Function {
        return o;
    }

    // The prototype becomes an empty function; then Object's prototype gets
    // its functions, now that functions can be made.
    _initFunctionClass();
    Object.init();
    Function.prototype.public::apply = function(a:* = void 0, b:* = void 0):* {
        var f:Function = _asFunction(this);
        return f.AS3::apply(a, b);
    };
    Function.prototype.public::call = function(a:* = void 0, ...rest):* {
        var f:Function = _asFunction(this);
        return f.AS3::apply(a, rest);
    };
    Function.prototype.public::toString = function():String {
        return "function Function() {}";
    };
    Function.prototype.public::toLocaleString = Function.prototype.toString;
    Function.prototype.setPropertyIsEnumerable("apply", false);
    Function.prototype.setPropertyIsEnumerable("call", false);
    Function.prototype.setPropertyIsEnumerable("toString", false);
    Function.prototype.setPropertyIsEnumerable("toLocaleString", false);
}
}
