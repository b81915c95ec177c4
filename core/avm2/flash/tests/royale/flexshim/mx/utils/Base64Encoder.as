package mx.utils {
// The Flex SDK's encoder as as3corelib calls it: the character codes of a
// string, one byte each, in Base64 with padding.
public class Base64Encoder {
    private static const DIGITS:String = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    private var bytes:Array = [];

    public function encode(data:String):void {
        for (var i:int = 0; i < data.length; i++) bytes.push(data.charCodeAt(i) & 0xFF);
    }

    public function flush():String {
        var out:String = "";
        for (var i:int = 0; i < bytes.length; i += 3) {
            var n:int = bytes.length - i;
            var v:int = (bytes[i] << 16) | ((n > 1 ? bytes[i + 1] : 0) << 8) | (n > 2 ? bytes[i + 2] : 0);
            out += DIGITS.charAt(v >> 18) + DIGITS.charAt((v >> 12) & 63) + (n > 1 ? DIGITS.charAt((v >> 6) & 63) : "=") +
                (n > 2 ? DIGITS.charAt(v & 63) : "=");
        }
        bytes = [];
        return out;
    }
}
}
