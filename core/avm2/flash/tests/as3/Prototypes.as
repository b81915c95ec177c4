package {
import flash.display.Sprite;

// A census of the builtin prototypes against their documented lists, and
// untyped calls that only the prototypes serve.
public class Prototypes extends Sprite {
    public function Prototypes() {
        census("String", String.prototype, ["charAt", "charCodeAt", "concat", "indexOf", "lastIndexOf",
            "localeCompare", "match", "replace", "search", "slice", "split", "substr", "substring",
            "toLocaleLowerCase", "toLocaleUpperCase", "toLowerCase", "toUpperCase", "toString", "valueOf"]);
        var numeric:Array = ["toExponential", "toFixed", "toPrecision", "toString", "toLocaleString", "valueOf"];
        census("Number", Number.prototype, numeric);
        census("int", int.prototype, numeric);
        census("uint", uint.prototype, numeric);
        var vector:Array = ["concat", "every", "filter", "forEach", "indexOf", "join", "lastIndexOf", "map", "pop",
            "push", "reverse", "shift", "slice", "some", "sort", "splice", "toLocaleString", "toString", "unshift"];
        census("Vector.<int>", Object(Vector.<int>).prototype, vector);
        census("Vector.<uint>", Object(Vector.<uint>).prototype, vector);
        census("Vector.<Number>", Object(Vector.<Number>).prototype, vector);
        census("Vector.<*>", Object(Vector.<*>).prototype, vector);
        census("Array", Array.prototype, ["concat", "every", "filter", "forEach", "indexOf", "join", "lastIndexOf",
            "map", "pop", "push", "reverse", "shift", "slice", "some", "sort", "sortOn", "splice", "toLocaleString",
            "toString", "unshift"]);
        census("Object", Object.prototype, ["isPrototypeOf", "hasOwnProperty", "propertyIsEnumerable",
            "setPropertyIsEnumerable", "toString", "toLocaleString", "valueOf"]);
        census("Function", Function.prototype, ["apply", "call", "toString", "toLocaleString"]);
        census("RegExp", RegExp.prototype, ["exec", "test", "toString"]);
        census("Date", Date.prototype, ["getTime", "getFullYear", "getMonth", "getDate", "getDay", "getHours",
            "getMinutes", "getSeconds", "getMilliseconds", "getUTCFullYear", "getUTCMonth", "getUTCDate",
            "getUTCDay", "getUTCHours", "getUTCMinutes", "getUTCSeconds", "getUTCMilliseconds",
            "getTimezoneOffset", "valueOf", "setTime", "setFullYear", "setMonth", "setDate", "setHours",
            "setMinutes", "setSeconds", "setMilliseconds", "setUTCFullYear", "setUTCMonth", "setUTCDate",
            "setUTCHours", "setUTCMinutes", "setUTCSeconds", "setUTCMilliseconds", "toString", "toDateString",
            "toTimeString", "toLocaleString", "toLocaleTimeString", "toUTCString", "toLocaleDateString", "toJSON"]);
        census("XML", XML.prototype, ["hasComplexContent", "hasSimpleContent", "name", "setName", "namespace",
            "addNamespace", "setNamespace", "removeNamespace", "namespaceDeclarations", "inScopeNamespaces",
            "localName", "toXMLString", "child", "childIndex", "children", "contains", "copy", "parent", "elements",
            "toString", "attributes", "attribute", "nodeKind", "appendChild", "prependChild", "descendants", "text",
            "normalize", "length", "toJSON", "comments", "processingInstructions", "insertChildAfter",
            "insertChildBefore", "replace", "setChildren", "setLocalName"]);

        // Untyped calls on vectors find the prototype functions.
        var v:* = new Vector.<Number>();
        v.push(1.5);
        v.push(2.5, 4);
        trace("vector push " + v.length + " " + v.join("|") + " " + v.indexOf(2.5) + " " + v.pop());
        var s:* = new Vector.<String>();
        s.push("b", "a", "c");
        s.sort(0);
        trace("vector sort " + s.toString() + " " + s.slice(1).length + " " + s.splice(0, 1, "z", "y") + " " + s);
        var iv:* = new Vector.<int>();
        iv.unshift(3, 4);
        trace("vector int " + iv.map(function(x:int, i:int, o:*):int { return x * 2; }) + " " +
              iv.some(function(x:int, i:int, o:*):Boolean { return x > 3; }) + " " + iv.reverse());
        var wrong:String = "none";
        try {
            Object(Vector.<int>).prototype.push.call([1], 2);
        } catch (e:TypeError) {
            wrong = String(e.errorID);
        }
        trace("vector receiver " + wrong);

        // Strings and numbers through their prototypes.
        trace("substr " + String.prototype.substr.call(12345, 1, 2));
        trace("string " + String.prototype.toUpperCase.call(true) + " " +
              String.prototype.indexOf.call(1234, "3") + " " + String.prototype.split.call(1.5, ".") + " " +
              String.prototype.concat.call(7, 8, 9) + " " + String.prototype.toString.call(String.prototype) + "|");
        trace("string receiver " + errorOf(String.prototype.toString, 5) + " " +
              String.prototype.charAt.call(null));
        trace("number " + Number.prototype.toFixed.call("2.345", 1) + " " + Number.prototype.toString.call(255, 16) +
              " " + int.prototype.toExponential.call(12345, 2) + " " + uint.prototype.toPrecision.call(7, 3) + " " +
              Number.prototype.toString.call(Number.prototype) + " " + Number.prototype.valueOf.call(Number.prototype));
        trace("number receiver " + errorOf(Number.prototype.toString, "5") + " " +
              errorOf(int.prototype.valueOf, 1.5) + " " + errorOf(uint.prototype.valueOf, -1));
        var n:* = 9999;
        trace("precision " + n.toPrecision(2) + " " + n.toPrecision(3) + " " + (99.9).toPrecision(2) + " " +
              (123.456).toPrecision(4));
    }

    private static function census(name:String, proto:Object, names:Array):void {
        var missing:* = [];
        var enumerable:* = [];
        for each (var n:String in names) {
            if (!proto.hasOwnProperty(n) || !(proto[n] is Function)) missing.push(n);
            else if (proto.propertyIsEnumerable(n)) enumerable.push(n);
        }
        trace(name + " " + (names.length - missing.length) + "/" + names.length +
              (missing.length ? " missing " + missing.join(",") : "") +
              (enumerable.length ? " enumerable " + enumerable.join(",") : ""));
    }

    private static function errorOf(f:Function, receiver:*):String {
        try {
            f.call(receiver);
        } catch (e:Error) {
            return String(e.errorID);
        }
        return "none";
    }
}
}
