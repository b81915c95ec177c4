package flash.net {
import flash.utils.escapeMultiByte;
import flash.utils.unescapeMultiByte;
// Form text both ways: "a=1&b=x%20y", its escapes the bytes of UTF-8; read,
// a "+" is a space, as form text has it. A name met twice holds an Array of
// its values; toString writes each element as its own pair.
public dynamic class URLVariables {
    public function URLVariables(source:String = null) {
        if (source != null) this.decode(source);
    }
    public function decode(source:String):void {
        var pairs:Array = source.AS3::split("&");
        for (var i:int = 0; i < pairs.length; i++) {
            var pair:String = pairs[i];
            // "a=1&" and "a=1&&b=2" hold empty pieces between the pairs.
            if (pair.length == 0) continue;
            var eq:int = pair.AS3::indexOf("=");
            if (eq < 0)
                throw new Error("Error #2101: The String passed to URLVariables.decode() must be a URL-encoded query string containing name/value pairs.", 2101);
            var name:String = unescapeMultiByte(spaced(pair.AS3::substring(0, eq)));
            var value:String = unescapeMultiByte(spaced(pair.AS3::substring(eq + 1)));
            if (!this.hasOwnProperty(name)) {
                this[name] = value;
            } else if (this[name] is Array) {
                (this[name] as Array).AS3::push(value);
            } else {
                this[name] = [this[name], value];
            }
        }
    }
    private static function spaced(text:String):String {
        return text.AS3::indexOf("+") < 0 ? text : text.AS3::split("+").AS3::join(" ");
    }
    public function toString():String {
        var out:Array = [];
        for (var name:String in this) {
            var value:* = this[name];
            var key:String = escapeMultiByte(name);
            if (value is Array) {
                var list:Array = value;
                for (var i:int = 0; i < list.length; i++) out.AS3::push(key + "=" + escapeMultiByte(String(list[i])));
            } else {
                out.AS3::push(key + "=" + escapeMultiByte(String(value)));
            }
        }
        return out.AS3::join("&");
    }
}
}
