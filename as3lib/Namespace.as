package {
public final class Namespace {
    public function Namespace(prefix:* = void 0, uri:* = void 0) {}
    public native function get prefix():*;
    public native function get uri():String;
    AS3 native function toString():String;
    AS3 native function valueOf():String;
    public static const length:int = 2;

    // The compiler reads the class's own name inside the initializer's
    // closures as their receiver: they ask this instead.
    private static function _asNamespace(o:*, name:String):Namespace {
        if (!(o is Namespace)) Error.throwError(TypeError, 1004, "Namespace.prototype." + name);
        return o;
    }

    // Prototype functions for receivers found through the prototype chain.
    Namespace.prototype.toString = function():String {
        return _asNamespace(this, "toString").AS3::toString();
    };
    Namespace.prototype.valueOf = function():String {
        return _asNamespace(this, "valueOf").AS3::valueOf();
    };
    Namespace.prototype.setPropertyIsEnumerable("toString", false);
    Namespace.prototype.setPropertyIsEnumerable("valueOf", false);
}
}
