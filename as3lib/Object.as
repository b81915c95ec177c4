package {
public dynamic class Object {
    public function Object() {}
    AS3 native function isPrototypeOf(value:* = void 0):Boolean;
    AS3 native function hasOwnProperty(name:* = void 0):Boolean;
    AS3 native function propertyIsEnumerable(name:* = void 0):Boolean;
    private static native function _setPropertyIsEnumerable(o:*, name:String, isEnum:Boolean):void;
    private static native function _toString(o:*):String;
    private static var _isPrototypeInitialized:Boolean = false;

    // Function's class initialiser calls this once functions can be made:
    // untyped calls find these on the prototype.
    internal static function init():* {
        if (_isPrototypeInitialized) return;
        _isPrototypeInitialized = true;
        var p:* = Object.prototype;
        p.public::isPrototypeOf = function(v:* = void 0):Boolean {
            return this.AS3::isPrototypeOf(v);
        };
        p.public::hasOwnProperty = function(name:* = void 0):Boolean {
            return this.AS3::hasOwnProperty(name);
        };
        p.public::propertyIsEnumerable = function(name:* = void 0):Boolean {
            return this.AS3::propertyIsEnumerable(name);
        };
        p.public::setPropertyIsEnumerable = function(name:String, isEnum:Boolean):void {
            _setPropertyIsEnumerable(this, name, isEnum);
        };
        p.public::toString = function():String {
            return _toString(this);
        };
        p.public::toLocaleString = p.toString;
        p.public::valueOf = function():* {
            return this;
        };
        _setPropertyIsEnumerable(p, "isPrototypeOf", false);
        _setPropertyIsEnumerable(p, "hasOwnProperty", false);
        _setPropertyIsEnumerable(p, "propertyIsEnumerable", false);
        _setPropertyIsEnumerable(p, "setPropertyIsEnumerable", false);
        _setPropertyIsEnumerable(p, "toString", false);
        _setPropertyIsEnumerable(p, "toLocaleString", false);
        _setPropertyIsEnumerable(p, "valueOf", false);
    }
    public static const length:int = 1;
}
}
