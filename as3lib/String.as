package {
public final class String {
    public function String(value:* = "") {}
    public native function get length():int;
    public native function charAt(i:Number = 0):String;
    public native function charCodeAt(i:Number = 0):Number;
    public native function concat(...args):String;
    public native function indexOf(s:String = "undefined", i:Number = 0):int;
    public native function lastIndexOf(s:String = "undefined", i:Number = 2147483647):int;
    public native function localeCompare(other:* = void 0):int;
    public native function match(pattern:* = void 0):Array;
    public native function replace(pattern:* = void 0, repl:* = void 0):String;
    public native function search(pattern:* = void 0):int;
    public native function slice(start:Number = 0, end:Number = 2147483647):String;
    public native function split(delim:* = void 0, limit:* = 4294967295):Array;
    public native function substr(start:Number = 0, len:Number = 2147483647):String;
    public native function substring(start:Number = 0, end:Number = 2147483647):String;
    public native function toLowerCase():String;
    public native function toUpperCase():String;
    public native function toLocaleLowerCase():String;
    public native function toLocaleUpperCase():String;
    public native function toString():String;
    public native function valueOf():String;
    public static native function fromCharCode(...codes):String;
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
}
}
