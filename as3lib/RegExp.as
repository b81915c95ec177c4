package {
public dynamic class RegExp {
    public function RegExp(pattern:* = void 0, flags:* = void 0) {
        this.init(pattern, flags);
    }
    private native function init(pattern:*, flags:*):void;
    public native function get source():String;
    public native function get global():Boolean;
    public native function get ignoreCase():Boolean;
    public native function get multiline():Boolean;
    public native function get dotall():Boolean;
    public native function get extended():Boolean;
    // An int below 2^31, else a Number.
    public native function get lastIndex():*;
    public native function set lastIndex(i:int):void;
    AS3 native function exec(s:String = ""):*;
    AS3 native function test(s:String = ""):Boolean;
    public static const length:int = 1;

    private static function _asRegExp(o:*):RegExp {
        return o;
    }

    RegExp.prototype.exec = function(s:* = ""):* {
        return _asRegExp(this).AS3::exec(s);
    };
    RegExp.prototype.test = function(s:* = ""):Boolean {
        return _asRegExp(this).AS3::test(s);
    };
    RegExp.prototype.toString = function():String {
        var r:RegExp = _asRegExp(this);
        var out:String = "/" + r.source + "/";
        if (r.global) out += "g";
        if (r.ignoreCase) out += "i";
        if (r.multiline) out += "m";
        if (r.dotall) out += "s";
        if (r.extended) out += "x";
        return out;
    };
    RegExp.prototype.setPropertyIsEnumerable("exec", false);
    RegExp.prototype.setPropertyIsEnumerable("test", false);
    RegExp.prototype.setPropertyIsEnumerable("toString", false);
}
}
