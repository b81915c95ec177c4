// SharedObject.getLocal, data, size, flush and clear. The flashvar "phase"
// says which run this is: "write" stores, "read" (a second player on the
// same storage) reads back what the first wrote.
import flash.net.SharedObject;

class SharedObjects {
    static function out(s:String) flash.Lib.trace(s);

    static function attempt(what:String, f:Void->Dynamic) {
        try {
            out(what + " " + f());
        } catch (e:flash.errors.Error) {
            out(what + " threw " + e.errorID);
        } catch (e:Dynamic) {
            out(what + " threw " + e);
        }
    }

    static function main() {
        var phase:String = flash.Lib.current.loaderInfo.parameters.phase;
        if (phase == "read") read() else write();
    }

    static function write() {
        var so = SharedObject.getLocal("game");
        out("same object " + (so == SharedObject.getLocal("game")) + " data " + Std.isOfType(so.data, Dynamic));
        out("empty size " + so.size + " flush " + so.flush());
        so.data.score = 42;
        so.data.name = "Ana";
        so.data.ratio = 0.25;
        so.data.list = [1, "two", 3];
        so.data.nested = {inner: {yes: true}, none: null};
        so.setProperty("viaSet", "set");
        out("seen by the other " + SharedObject.getLocal("game").data.score);
        out("size positive " + (so.size > 0));
        out("flush " + so.flush());
        for (bad in [" ", "~", "%", "&", "\\", ";", ":", "\"", "'", ",", "<", ">", "?", "#"])
            attempt("bad name [" + bad + "]", function() return SharedObject.getLocal("a" + bad + "b"));
        attempt("null name", function() return SharedObject.getLocal(null));
        attempt("secure from http", function() return SharedObject.getLocal("s", null, true));
        attempt("path outside the movie's", function() return SharedObject.getLocal("p", "/elsewhere"));
        var deep = SharedObject.getLocal("deep");
        var c:Dynamic = {};
        deep.data.root = c;
        for (i in 0...3000) { c.c = {}; c = c.c; }
        attempt("deep size", function() return deep.size);
        attempt("deep flush", function() return deep.flush());
        var kept = SharedObject.getLocal("kept");
        kept.data.v = 1;
        kept.flush();
        kept.clear();
        out("cleared size " + kept.size + " flush " + kept.flush() + " same " + (kept == SharedObject.getLocal("kept")));
        var stays = SharedObject.getLocal("stays");
        stays.data.v = 2;
        stays.flush();
        Reflect.deleteField(stays.data, "v");
        out("no property flush " + stays.flush());
        out("encoding " + stays.objectEncoding);
        stays.close();
        var unflushed = SharedObject.getLocal("unflushed");
        unflushed.data.late = "at exit";
    }

    static function read() {
        var so = SharedObject.getLocal("game");
        var d:Dynamic = so.data;
        out("read " + d.score + " " + d.name + " " + d.ratio + " " + d.list.length + " " + d.list[1] + " "
            + d.nested.inner.yes + " " + d.nested.none + " " + d.viaSet);
        out("kept " + SharedObject.getLocal("kept").data.v + " stays " + SharedObject.getLocal("stays").data.v);
        out("unflushed " + SharedObject.getLocal("unflushed").data.late);
        // Nested past the stack's budget: no object, and the next ask reads the storage again.
        out("deep file " + SharedObject.getLocal("deepfile") + " " + SharedObject.getLocal("deepfile"));
    }
}
