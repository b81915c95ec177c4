// ByteArray.writeObject and readObject: the bytes of single values in both
// encodings, round trips of nested values (objects held twice and cycles
// come back as one object), and the limits (too deep; a read at the end
// ends the run). Flash only: the
// expected bytes are in the test.
import flash.utils.ByteArray;

class Amf {
    static function hex(b:ByteArray):String {
        var s = "";
        for (i in 0...b.length) s += StringTools.hex(b[i], 2);
        return s;
    }

    static function bytes(v:Dynamic, encoding:Int):String {
        var b = new ByteArray();
        b.objectEncoding = encoding;
        b.writeObject(v);
        return hex(b);
    }

    static function roundTrip(v:Dynamic, encoding:Int):Dynamic {
        var b = new ByteArray();
        b.objectEncoding = encoding;
        b.writeObject(v);
        b.position = 0;
        var r = b.readObject();
        if (b.position != b.length) Out.line("left over: " + (b.length - b.position));
        return r;
    }

    static function main():Void {
        var minusZero = -0.0 * 1.0;
        for (e in [3, 0]) {
            Out.line("amf" + e + " ints: " + bytes(5, e) + " " + bytes(268435455, e) + " " + bytes(268435456, e) + " "
                + bytes(-1, e));
            Out.line("amf" + e + " numbers: " + bytes(5.0, e) + " " + bytes(0.5, e) + " " + bytes(1 / minusZero < 0 ? minusZero : 0.0, e));
            Out.line("amf" + e + " others: " + bytes(null, e) + " " + bytes(true, e) + " " + bytes(false, e) + " "
                + bytes("hé", e));
            Out.line("amf" + e + " array: " + bytes([10, 20], e));
            var o:Dynamic = {};
            o.a = 1;
            Out.line("amf" + e + " object: " + bytes(o, e));
            var n:Dynamic = roundTrip({a: [1, 2, 3], b: "x", c: {d: true, e: null}, f: 1.25}, e);
            Out.line("amf" + e + " round trip: " + n.a.length + " " + n.a[2] + " " + n.b + " " + n.c.d + " " + n.c.e + " " + n.f);
            var shared:Dynamic = {v: 7};
            var both:Dynamic = roundTrip({x: shared, y: shared}, e);
            Out.line("amf" + e + " shared: " + both.x.v + " " + both.y.v + " " + (both.x == both.y));
            var d = roundTrip(new Date(2020, 1, 29, 12, 30, 0), e);
            Out.line("amf" + e + " date: " + (Std.isOfType(d, Date)) + " " + d.getFullYear() + " " + d.getMonth() + " "
                + d.getDate() + " " + d.getHours());
            var self:Dynamic = {};
            self.me = self;
            try {
                Out.line("amf" + e + " cycle: " + bytes(self, e));
                var back:Dynamic = roundTrip(self, e);
                Out.line("amf" + e + " cycle back: " + (back.me == back) + " " + (back.me.me == back));
            } catch (err:flash.errors.Error) {
                Out.line("amf" + e + " cycle: " + err.errorID);
            }
            // An array whose named part holds its first element: AMF3 writes
            // the named part first, so the reference must point there.
            var inner:Dynamic = {k: 1};
            var arr:Array<Dynamic> = [inner, inner];
            Reflect.setField(arr, "named", inner);
            var arrBack:Dynamic = roundTrip(arr, e);
            Out.line("amf" + e + " array shared: " + (arrBack[0] == arrBack[1]) + " " + (arrBack[0] == arrBack.named) + " "
                + arrBack.named.k);
            var ring:Dynamic = {name: "a"};
            ring.next = {name: "b", next: {name: "c", next: ring}};
            ring.list = [ring.next, ring];
            var ringBack:Dynamic = roundTrip(ring, e);
            Out.line("amf" + e + " ring: " + ringBack.next.next.next.name + " " + (ringBack.next.next.next == ringBack) + " "
                + (ringBack.list[0] == ringBack.next) + " " + (ringBack.list[1] == ringBack));
        }
        var inner = new ByteArray();
        inner.writeByte(65);
        inner.writeByte(66);
        var back:ByteArray = roundTrip(inner, 3);
        Out.line("byte array: " + bytes(inner, 3) + " " + back.length + " " + back.position + " " + back.readUTFBytes(2));
        var held:Dynamic = {n: 1};
        var objects = new flash.Vector<Dynamic>();
        objects.push(held);
        objects.push(held);
        objects.push(objects);
        var objectsBack:flash.Vector<Dynamic> = roundTrip(objects, 3);
        Out.line("vector shared: " + (objectsBack[0] == objectsBack[1]) + " " + (objectsBack[2] == objectsBack));
        var dict = new flash.utils.Dictionary();
        untyped dict[held] = held;
        untyped dict["self"] = dict;
        var dictBack:Dynamic = roundTrip(dict, 3);
        var keyBack:Dynamic = null;
        var keys:Array<Dynamic> = untyped __keys__(dictBack);
        for (kk in keys) if (!Std.isOfType(kk, String)) keyBack = kk;
        Out.line("dictionary shared: " + (untyped dictBack[keyBack] == keyBack) + " " + (untyped dictBack["self"] == dictBack));
        var v = new flash.Vector<Int>();
        v.push(1);
        v.push(-2);
        var vb:flash.Vector<Int> = roundTrip(v, 3);
        Out.line("vector: " + bytes(v, 3) + " " + vb.length + " " + vb[1]);
        for (levels in [100, 2000]) {
            var nested = new ByteArray();
            for (i in 0...levels) {
                nested.writeByte(9);
                nested.writeByte(3);
                nested.writeByte(1);
            }
            nested.writeByte(1);
            nested.position = 0;
            try {
                nested.readObject();
                Out.line("nested " + levels + ": read " + nested.position);
            } catch (err:flash.errors.Error) {
                Out.line("nested " + levels + ": " + err.errorID + " " + nested.position);
            }
        }
        var src = new ByteArray();
        src.writeByte(4);
        src.writeByte(5);
        src.writeByte(6);
        src.writeByte(3);
        src.writeByte(0x41);
        src.position = 0;
        Out.line("read: " + src.readObject() + " " + src.position + " " + src.readObject() + " " + src.position);
        // Past the data the read ends the run: scripts cannot catch it.
        src.readObject();
        Out.line("not reached");
    }
}
