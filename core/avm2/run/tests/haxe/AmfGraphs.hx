// Object graphs through writeObject and readObject in both encodings:
// classes registered with registerClassAlias (their constructors run on
// read), typed Vectors of an aliased class, weak and strong Dictionaries,
// dates, XML, byte arrays, sparse arrays, shared and cyclic references; and
// hostile bytes: a Vector of an aliased class holding a String, an alias
// that names no class. Flash only: the expected lines are in the test.
import flash.utils.ByteArray;
import flash.utils.Dictionary;

class Point2 {
    public static var made = 0;

    public var x:Int;
    public var y:Int;

    public function new() {
        made++;
        x = -1;
        y = -1;
    }
}

class Named {
    public var name:String;
    public var next:Named;

    public function new() {
        name = "";
    }
}

class AmfGraphs {
    static function hex(b:ByteArray):String {
        var s = "";
        for (i in 0...b.length) s += StringTools.hex(b[i], 2);
        return s;
    }

    static function write(v:Dynamic, encoding:Int):ByteArray {
        var b = new ByteArray();
        b.objectEncoding = encoding;
        b.writeObject(v);
        b.position = 0;
        return b;
    }

    static function read(bytes:Array<Int>):Dynamic {
        var b = new ByteArray();
        for (x in bytes) b.writeByte(x);
        b.position = 0;
        return b.readObject();
    }

    static function line(name:String, f:Void->Dynamic):Void {
        var r:String;
        try {
            r = Std.string(f());
        } catch (e:flash.errors.Error) {
            r = e.name + " " + e.errorID;
        }
        Out.line(name + ": " + r);
    }

    static function register(name:String, c:Dynamic):Void {
        untyped __global__["flash.net.registerClassAlias"](name, c);
    }

    static function byAlias(name:String):Dynamic {
        return untyped __global__["flash.net.getClassByAlias"](name);
    }

    static function main():Void {
        register("pt", Point2);
        register("named", Named);
        line("alias lookup", function() return byAlias("pt") == Point2);
        line("alias unknown", function() return byAlias("nothing"));
        line("alias null", function() {
            register(null, Point2);
            return "no error";
        });

        var p = new Point2();
        p.x = 3;
        p.y = 4;
        for (e in [3, 0]) {
            line("amf" + e + " point", function() {
                var b = write(p, e);
                var bytes = hex(b);
                var before = Point2.made;
                var q:Dynamic = b.readObject();
                return bytes + " " + Std.isOfType(q, Point2) + " " + q.x + " " + q.y + " " + (Point2.made - before);
            });
        }
        line("amf3 vector of points", function() {
            var v = new flash.Vector<Point2>();
            v.push(p);
            v.push(null);
            v.push(p);
            var b = write(v, 3);
            var bytes = hex(b);
            var back:flash.Vector<Point2> = b.readObject();
            return bytes + " " + back.length + " " + Std.isOfType(back[0], Point2) + " " + (back[0] == back[2]) + " "
                + back[1] + " " + back[2].y;
        });
        line("amf3 vector of ints", function() {
            var v = new flash.Vector<Int>();
            v.push(7);
            v.push(-7);
            v.fixed = true;
            var b = write(v, 3);
            var bytes = hex(b);
            var back:flash.Vector<Int> = b.readObject();
            return bytes + " " + back.fixed + " " + back[1];
        });
        line("amf3 vector of numbers and uints", function() {
            var d = new flash.Vector<Float>();
            d.push(0.5);
            var u = new flash.Vector<UInt>();
            u.push(cast 4000000000.0);
            var bd = write(d, 3);
            var bu = write(u, 3);
            var hd = hex(bd), hu = hex(bu);
            var backU:flash.Vector<UInt> = bu.readObject();
            var backD:flash.Vector<Float> = bd.readObject();
            return hd + " " + hu + " " + backD[0] + " " + (backU[0] : Float);
        });
        // Hostile: a Vector typed "pt" holding a String.
        line("vector of pt holding a string", function() {
            return read([0x10, 0x03, 0x00, 0x05, 0x70, 0x74, 0x06, 0x03, 0x61]);
        });
        line("vector of pt holding a point", function() {
            var back:Dynamic = read([0x10, 0x03, 0x00, 0x05, 0x70, 0x74, 0x0A, 0x23, 0x05, 0x70, 0x74, 0x03, 0x78, 0x03, 0x79, 0x04,
                0x01, 0x04, 0x02]);
            return back.length + " " + Std.isOfType(back[0], Point2) + " " + back[0].x + " " + back[0].y;
        });
        line("object of an alias that names no class", function() {
            var back:Dynamic = read([0x0A, 0x13, 0x09, 0x6E, 0x6F, 0x6E, 0x65, 0x03, 0x61, 0x04, 0x05]);
            return untyped __global__["flash.utils.getQualifiedClassName"](back) + " " + back.a;
        });
        line("vector of an alias that names no class", function() {
            var back:Dynamic = read([0x10, 0x05, 0x00, 0x09, 0x6E, 0x6F, 0x6E, 0x65, 0x06, 0x03, 0x61, 0x04, 0x02]);
            return back.length + " " + back[0] + " " + back[1];
        });

        var ring = new Named();
        ring.name = "a";
        ring.next = new Named();
        ring.next.name = "b";
        ring.next.next = ring;
        for (e in [3, 0]) {
            line("amf" + e + " ring", function() {
                var b = write(ring, e);
                var bytes = hex(b);
                var back:Dynamic = b.readObject();
                return bytes + " " + Std.isOfType(back, Named) + " " + back.next.name + " " + (back.next.next == back);
            });
        }
        // The interpreter keeps a Dictionary's keys as names, so only
        // string keys are written here.
        line("amf3 dictionaries", function() {
            var shared = {k: 1};
            var out = [];
            for (weak in [false, true]) {
                var d = new Dictionary(weak);
                untyped d["s"] = shared;
                untyped d["t"] = shared;
                var b = write(d, 3);
                var bytes = hex(b);
                var back:Dictionary = b.readObject();
                out.push(bytes + " " + (untyped back["s"] == back["t"]) + " " + (untyped back["s"].k));
            }
            return out.join(" | ");
        });
        line("amf3 dictionary with an object key", function() {
            // Key {k: 1}, value "obj".
            var back:Dictionary = read([0x11, 0x03, 0x00, 0x0A, 0x0B, 0x01, 0x03, 0x6B, 0x04, 0x01, 0x01, 0x06, 0x07, 0x6F, 0x62,
                0x6A]);
            return Std.isOfType(back, Dictionary);
        });
        for (e in [3, 0]) {
            line("amf" + e + " date and xml", function() {
                var g:Dynamic = {};
                g.d = Date.fromTime(978404645000.0);
                g.x = new flash.xml.XML("<a b=\"1\"><c/></a>");
                var b = write(g, e);
                var bytes = hex(b);
                var back:Dynamic = b.readObject();
                return bytes + " " + back.d.getTime() + " " + (back.x.toXMLString() == g.x.toXMLString());
            });
            line("amf" + e + " byte array", function() {
                var inner = new ByteArray();
                inner.writeByte(1);
                inner.writeByte(2);
                inner.position = 2;
                var b = write(inner, e);
                var bytes = hex(b);
                var back:Dynamic = b.readObject();
                return bytes + " " + (back == null ? "none" : back.length + " " + back.position + " " + back[1]);
            });
            line("amf" + e + " sparse array", function() {
                var a:Array<Dynamic> = [];
                a[0] = "zero";
                a[5] = 5;
                Reflect.setField(a, "tag", true);
                var b = write(a, e);
                var bytes = hex(b);
                var back:Array<Dynamic> = b.readObject();
                return bytes + " " + back.length + " " + back[0] + " " + back[5] + " " + back[1] + " " + Reflect.field(back, "tag");
            });
            line("amf" + e + " shared", function() {
                var s = {v: 1};
                var g = {a: s, b: [s, s]};
                var b = write(g, e);
                var bytes = hex(b);
                var back:Dynamic = b.readObject();
                return bytes + " " + (back.a == back.b[0]) + " " + (back.b[0] == back.b[1]);
            });
        }
        // References to a strict array, a date and a byte array read earlier
        // yield the objects read.
        line("amf3 references to values read", function() {
            var a:Array<Dynamic> = read([0x09, 0x0D, 0x01, 0x09, 0x01, 0x01, 0x09, 0x02, 0x08, 0x01, 0, 0, 0, 0, 0, 0, 0, 0,
                0x08, 0x04, 0x0C, 0x03, 0x07, 0x0C, 0x06]);
            return a.length + " " + (a[0] == a[1]) + " " + (a[2] == a[3]) + " " + (a[4] == a[5]);
        });
        // 123 bytes: 24 arrays each holding the next one twice, inline and by
        // reference; copied out it would be 2^24 arrays.
        line("amf3 24 levels of arrays held twice", function() {
            var bytes:Array<Int> = [];
            for (k in 0...24) bytes = bytes.concat([0x09, 0x05, 0x01]);
            bytes = bytes.concat([0x09, 0x01, 0x01]);
            for (k in 0...24) bytes = bytes.concat([0x09, (24 - k) << 1]);
            var a:Array<Dynamic> = read(bytes);
            var levels = 0;
            while (a.length == 2 && a[0] == a[1]) {
                a = a[0];
                levels++;
            }
            return bytes.length + " " + levels + " " + a.length;
        });
    }
}
