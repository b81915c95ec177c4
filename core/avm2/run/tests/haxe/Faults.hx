// Edges of the machine that once misbehaved: conversions of plain objects,
// error texts by class, Function.apply with huge or holed lists, Vector
// growth past what memory allows. Flash only: the expected lines are in the
// test.
// No dynamic properties.
class FaultsSealed {
    public var x:Int = 1;

    public function new() {}
}

class Faults {
    static function f(a:Dynamic, b:Dynamic, c:Dynamic):String return "f " + a + " " + b + " " + c;

    static function text(v:Dynamic):String return untyped __global__["String"](v);

    static function report(what:String, run:Void->Dynamic):Void {
        try {
            Out.line(what + ": " + run());
        } catch (e:flash.errors.Error) {
            Out.line(what + ": " + e.errorID + " " + e);
        }
    }

    static function main():Void {
        // Object's prototype converts plain objects; without any method the
        // conversion is a TypeError.
        var plain:Dynamic = {a: 1};
        Out.line("plain: " + text(plain) + " " + (plain.valueOf() == plain) + " " + plain.toLocaleString());
        report("no primitive", function() {
            var o:Dynamic = {};
            o.toString = function() return {};
            o.valueOf = function() return {};
            return text(o);
        });
        // Error texts carry the class's name.
        var made:Array<Dynamic> = [
            new flash.errors.Error("m"), new flash.errors.TypeError("m"), new flash.errors.RangeError("m"),
            new flash.errors.ArgumentError("m"), new flash.errors.ReferenceError("m"), new flash.errors.SecurityError("m"),
            new flash.errors.IOError("m"), new flash.errors.EOFError("m"), new flash.errors.IllegalOperationError("m"),
            new flash.errors.Error()
        ];
        for (e in made) Out.line("made: " + text(e) + " | " + e.toString());
        // The prototypes carry their class's name, so their own text has it.
        var protos:Array<Dynamic> = [
            untyped __global__["Error"].prototype, untyped __global__["TypeError"].prototype,
            untyped __global__["flash.errors.IOError"].prototype
        ];
        for (p in protos) Out.line("prototype: " + text(p) + " | " + p.name);
        // A toString that is no function fails the conversion with #1006.
        report("toString not a function", function() {
            var o:Dynamic = {};
            o.toString = 5;
            return text(o);
        });
        report("raised", function() {
            var o:Dynamic = null;
            return o.x;
        });
        // A method missing from a sealed object is its lookup's ReferenceError;
        // on a dynamic object or a primitive, undefined is called.
        report("missing method, sealed", function() {
            var o:Dynamic = new FaultsSealed();
            return o.nothing();
        });
        report("missing method, dynamic", function() {
            var o:Dynamic = {};
            return o.nothing();
        });
        report("missing method, number", function() {
            var o:Dynamic = 5;
            return o.nothing();
        });
        report("missing method, string", function() {
            var o:Dynamic = "s";
            return o.nothing();
        });
        Out.line("message: " + flash.errors.Error.getErrorMessage(1116) + " | " + flash.errors.Error.getErrorMessage(1034)
            + " | " + flash.errors.Error.getErrorMessage(-1) + " | " + flash.errors.Error.getErrorMessage(1036));
        report("throwError", function() return flash.errors.Error.throwError(flash.errors.TypeError, 1034, "a"));
        // Movies of version 17 and before get no stack traces.
        Out.line("stack trace: " + new flash.errors.Error("m").getStackTrace());
        // Function.apply: holes read through Array's prototype; a list longer
        // than the value stack overflows it before anything is copied.
        var holed:Array<Dynamic> = [];
        holed[0] = "x";
        holed[2] = "z";
        var proto:Dynamic = untyped __global__["Array"].prototype;
        proto[1] = "from prototype";
        report("apply holed", function() return Reflect.callMethod(null, f, holed));
        untyped __delete__(proto, "1");
        var sparse:Array<Dynamic> = [];
        sparse[2147483646] = 1;
        report("apply sparse", function() return Reflect.callMethod(null, f, sparse));
        var fn:Dynamic = f;
        report("apply vector", function() return fn.apply(null, new flash.Vector<Int>()));
        report("apply null", function() return fn.apply(null, null));
        // Vector growth past its bound.
        var v = new flash.Vector<Int>();
        report("vector huge", function() {
            v.length = 2147483647;
            return v.length;
        });
        v.push(1);
        Out.line("vector after: " + v.length);
        // Elements by index: a write at the length appends, past it or into
        // a fixed vector is #1125, as is a read past the end; stored values
        // take the element type.
        var ints = new flash.Vector<Int>();
        var di:Dynamic = ints;
        report("vector append", function() {
            di[0] = 2.7;
            di[1] = "5";
            return ints.join(",");
        });
        report("vector write past", function() {
            di[3] = 1;
            return ints.length;
        });
        report("vector read past", function() return di[2]);
        report("vector null", function() {
            di[0] = null;
            return ints[0] + ints[1];
        });
        var fixed = new flash.Vector<Float>(2, true);
        var df:Dynamic = fixed;
        report("vector fixed", function() {
            df[1] = 3;
            return fixed.join(",");
        });
        report("vector fixed append", function() {
            df[2] = 1;
            return fixed.length;
        });
    }
}
