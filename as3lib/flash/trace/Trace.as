package flash.trace {
public final class Trace {
    public static const OFF:int = 0;
    public static const METHODS:int = 1;
    public static const METHODS_WITH_ARGS:int = 2;
    public static const METHODS_AND_LINES:int = 3;
    public static const METHODS_AND_LINES_WITH_ARGS:int = 4;
    public static const FILE:* = 1;
    public static const LISTENER:* = 2;
    private static var _level:int = 0;
    private static var _listener:Function;
    public static function setLevel(l:int, target:int = 2):* {_level = l; return undefined;}
    public static function getLevel(target:int = 2):int { return _level; }
    public static function setListener(f:Function):* {_listener = f; return undefined;}
    public static function getListener():Function { return _listener; }
}
}
