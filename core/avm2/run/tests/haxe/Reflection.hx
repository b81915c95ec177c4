// Object reflection and Function's call and apply where ECMAScript agrees:
// own and enumerable properties, prototype chains, deletion, the object
// texts, method values called with explicit receivers, argument lists with
// holes and null, and the prototype functions reached by untyped calls.
// node runs the JavaScript build for the expected text.
class Point {
    public var x:Float;
    public var y:Float;

    public function new(x:Float, y:Float) {
        this.x = x;
        this.y = y;
    }

    public function sum(k:Float):Float return (x + y) * k;
}

class Reflection {
    static function sorted(fields:Array<String>):String {
        fields.sort(function(a, b) return a < b ? -1 : (a > b ? 1 : 0));
        return fields.join(",");
    }

    static function objectClass():Dynamic {
        #if flash
        return untyped __global__["Object"];
        #else
        return js.Syntax.code("Object");
        #end
    }

    static function main() {
        var o:Dynamic = {a: 1, b: "two", c: null};
        Out.line("fields " + sorted(Reflect.fields(o)));
        Out.line("has " + Reflect.hasField(o, "a") + " " + Reflect.hasField(o, "c") + " " + Reflect.hasField(o, "zz"));
        Out.line("field " + Reflect.field(o, "a") + " " + Reflect.field(o, "b") + " " + Reflect.field(o, "zz"));
        Reflect.setField(o, "d", 4.5);
        Out.line("set " + sorted(Reflect.fields(o)) + " " + Reflect.field(o, "d"));
        Out.line("delete " + Reflect.deleteField(o, "a") + " " + Reflect.deleteField(o, "zz") + " " + sorted(Reflect.fields(o)));
        Out.line("own " + o.hasOwnProperty("b") + " " + o.hasOwnProperty("a") + " " + o.hasOwnProperty("toString"));
        Out.line("enumerable " + o.propertyIsEnumerable("b") + " " + o.propertyIsEnumerable("toString") + " "
            + o.propertyIsEnumerable("zz"));
        #if flash
        o.setPropertyIsEnumerable("b", false);
        #else
        js.Syntax.code("Object.defineProperty({0}, 'b', {enumerable: false})", o);
        #end
        Out.line("hidden " + sorted(Reflect.fields(o)) + " " + o.propertyIsEnumerable("b") + " " + o.hasOwnProperty("b"));
        var proto:Dynamic = objectClass().prototype;
        // Primitives: ECMAScript answers false; here their class's prototype
        // continues the chain (the table test holds those).
        Out.line("prototype " + proto.isPrototypeOf(o) + " " + o.isPrototypeOf(proto) + " " + proto.isPrototypeOf(null));
        Out.line("prototype own " + proto.hasOwnProperty("toString") + " " + proto.propertyIsEnumerable("toString") + " "
            + proto.hasOwnProperty("valueOf"));
        Out.line("text " + o.toString() + " " + proto.toString.call(5) + " " + proto.toString.call("s") + " "
            + proto.toString.call(true) + " " + proto.toString.call([1]));
        Out.line("valueOf " + (o.valueOf() == o) + " " + proto.valueOf.call(7));
        var arr:Dynamic = [1, 2, 3];
        Out.line("array own " + arr.hasOwnProperty("0") + " " + arr.hasOwnProperty("3") + " " + arr.hasOwnProperty("length")
            + " " + arr.propertyIsEnumerable("1") + " " + arr.propertyIsEnumerable("length"));
        var s:Dynamic = "text";
        Out.line("string own " + s.hasOwnProperty("length") + " " + s.hasOwnProperty("zz"));

        var p = new Point(2, 3);
        Out.line("instance fields " + Reflect.hasField(p, "x") + " " + Reflect.field(p, "y"));
        var q:Dynamic = p;
        Out.line("instance own " + q.hasOwnProperty("x") + " " + q.hasOwnProperty("zz"));
        Out.line("isFunction " + Reflect.isFunction(p.sum) + " " + Reflect.isFunction(o) + " " + Reflect.isObject(o) + " "
            + Reflect.isObject(5));
        Out.line("callMethod " + Reflect.callMethod(p, p.sum, [10]) + " " + Reflect.callMethod(null, Math.max, [3, 9]));
        // A method value keeps its receiver whatever apply is given.
        var other = new Point(100, 200);
        Out.line("bound " + Reflect.callMethod(other, p.sum, [1]));

        var f:Dynamic = function(a:Dynamic, b:Dynamic):String {
            return Std.string(a) + "+" + Std.string(b);
        };
        Out.line("apply " + f.apply(null, [1, 2]) + " " + f.apply(null, null) + " " + f.apply(null, []));
        var holes:Array<Dynamic> = [];
        holes[1] = "b";
        Out.line("holes " + f.apply(null, holes) + " " + holes.length);
        Out.line("call " + f.call(null, "x", "y") + " " + f.call(null) + " " + f.call(null, 1, 2, 3));
        var tagged:Dynamic = {tag: "T"};
        var g:Dynamic = function(a:Dynamic):String {
            #if flash
            var me:Dynamic = untyped __this__;
            #else
            var me:Dynamic = js.Lib.nativeThis;
            #end
            return Std.string(a) + "@" + Std.string(me.tag);
        };
        Out.line("receiver " + g.call(tagged, 1) + " " + g.apply(tagged, [2]));
        Out.line("length " + f.length + " " + g.length);
        var fields = Reflect.fields({});
        Out.line("empty " + fields.length);
    }
}
