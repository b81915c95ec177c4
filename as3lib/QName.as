package {
public final class QName {
    public function QName(namespace:* = void 0, name:* = void 0) {}
    public native function get localName():String;
    public native function get uri():*;
    AS3 native function toString():String;
    AS3 native function valueOf():QName;
    public static const length:int = 2;

    // The compiler reads the class's own name inside the initializer's
    // closures as their receiver: they ask this instead.
    private static function _asQName(o:*, name:String):QName {
        if (!(o is QName)) Error.throwError(TypeError, 1004, "QName.prototype." + name);
        return o;
    }

    // Prototype functions for receivers found through the prototype chain.
    QName.prototype.toString = function():String {
        return _asQName(this, "toString").AS3::toString();
    };
    QName.prototype.valueOf = function():QName {
        return _asQName(this, "valueOf");
    };
    QName.prototype.setPropertyIsEnumerable("toString", false);
    QName.prototype.setPropertyIsEnumerable("valueOf", false);
}
}
