// A program that names most of haxe's standard library; compiled with -dce no so
// that every class of what it imports, used or not, is in the movie.
import haxe.ds.*;
import haxe.io.*;
import haxe.crypto.*;
import haxe.format.*;
import haxe.xml.*;
import haxe.*;

class Large {
    static function main() {
        var m = new StringMap<Int>();
        m.set("a", 1);
        var im = new IntMap<String>();
        var om = new ObjectMap<{}, Int>();
        var em = new EnumValueMap<haxe.ds.Option<Int>, Int>();
        var l = new List<Int>();
        var gs = new GenericStack<Int>();
        var bt = new BalancedTree<Int, Int>();
        var v = new haxe.ds.Vector<Int>(4);
        var b = Bytes.alloc(16);
        var bb = new BytesBuffer();
        var bo = new BytesOutput();
        var bi = new BytesInput(b);
        var md = Md5.encode("x") + Sha1.encode("x") + Sha256.encode("x") + Base64.encode(b) + Crc32.make(b) + Adler32.make(b);
        var j = Json.stringify({a: 1}) + JsonPrinter.print([1, 2]);
        var p = JsonParser.parse("[1]");
        var x = Xml.parse("<a b='1'><c/></a>");
        var xp = Printer.print(x);
        var s = Serializer.run([1, "a"]);
        var u = new Unserializer(s).unserialize();
        var t = Template;
        var e = ~/a(b)c/;
        var st = StringTools.htmlEscape("<>") + StringTools.urlEncode("a b");
        var lam = Lambda.array([1, 2]);
        var d = Date.now();
        var dt = DateTools.format(d, "%Y");
        var sb = new StringBuf();
        var cs = CallStack.callStack();
        var ex = new haxe.Exception("x");
        var ti = haxe.Timer.stamp();
        var iu = haxe.Int64.make(1, 2);
        var i32:haxe.Int32 = 5;
        var r = Reflect.fields({a: 1});
        var ty = Type.getClassName(Large);
        var stdv = Std.string(1);
        var ser = haxe.io.Path.normalize("a/../b");
        var eb = haxe.io.Eof;
        var fp = haxe.io.FPHelper.floatToI32(1.0);
        var hx = new haxe.crypto.Hmac(SHA256);
        var rs = haxe.rtti.Meta.getType(Large);
        var wm = new haxe.ds.WeakMap<{}, Int>();
        var lst = haxe.ds.ListSort;
        haxe.ds.ArraySort.sort([3, 1], Reflect.compare);
        var ee = haxe.EnumTools.getConstructors(haxe.ds.Option);
        var dyn = new haxe.DynamicAccess<Int>();
        var http = haxe.Http;
        var log = haxe.Log.trace;
        var pk = new haxe.crypto.BaseCode(Bytes.ofString("01"));
        trace(m.get("a"));
    }
}
