// flash.net's form variables, class aliases and object encodings:
// URLVariables decoded and written, as URLLoader data and as request data
// (GET, POST, navigateToURL); registerClassAlias in both directions through
// writeObject and readObject; a registered class's object stored by
// SharedObject. The flashvar "phase" is "write" (the first player) or
// "read" (a second player on the same storage).
import flash.events.Event;
import flash.net.ObjectEncoding;
import flash.net.SharedObject;
import flash.net.URLLoader;
import flash.net.URLRequest;
import flash.net.URLVariables;
import flash.utils.ByteArray;

class First {
    public function new() {}
}

class Second {
    public function new() {}
}

class Stored {
    public var n:Int = 0;
    public var label:String;

    public function new() {}
}

class NetVariables {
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

    static function register(name:String, c:Dynamic):Void {
        untyped __global__["flash.net.registerClassAlias"](name, c);
    }

    static function byAlias(name:String):Dynamic {
        return untyped __global__["flash.net.getClassByAlias"](name);
    }

    static function className(v:Dynamic):String {
        return untyped __global__["flash.utils.getQualifiedClassName"](v);
    }

    static function hex(b:ByteArray):String {
        var s = "";
        for (i in 0...b.length) s += StringTools.hex(b[i], 2);
        return s;
    }

    // The value's AMF3 bytes, then what reading them back makes.
    static function through(v:Dynamic):String {
        var b = new ByteArray();
        b.writeObject(v);
        b.position = 0;
        return hex(b) + " " + className(b.readObject());
    }

    // The enumerable names, sorted (enumeration follows no order of its
    // own), each with its value.
    static function shown(v:Dynamic):String {
        var parts = [];
        var names = Reflect.fields(v);
        names.sort(Reflect.compare);
        for (name in names) {
            var value:Dynamic = Reflect.field(v, name);
            parts.push(name + "=" + (Std.isOfType(value, Array) ? "[" + (value : Array<Dynamic>).join("|") + "]" : Std.string(value)));
        }
        return parts.join(" ");
    }

    // Form text with its pairs sorted.
    static function pairs(text:String):String {
        var list = text.split("&");
        list.sort(Reflect.compare);
        return list.join("&");
    }

    static function main() {
        register("stored", Stored);
        var phase:String = flash.Lib.current.loaderInfo.parameters.phase;
        if (phase == "read") {
            read();
            return;
        }
        encodings();
        aliases();
        variables();
        requests();
        var so = SharedObject.getLocal("typed");
        var s = new Stored();
        s.n = 7;
        s.label = "seven";
        so.data.item = s;
        out("stored flush " + so.flush());
    }

    static function encodings() {
        out("encodings " + ObjectEncoding.AMF0 + " " + ObjectEncoding.AMF3 + " " + ObjectEncoding.DEFAULT);
        out("writer " + ObjectEncoding.dynamicPropertyWriter);
        ObjectEncoding.dynamicPropertyWriter = null;
        attempt("new ObjectEncoding", function() return Type.createInstance(ObjectEncoding, []));
    }

    static function aliases() {
        register("one", First);
        register("two", First);
        out("both aliases " + (byAlias("one") == First) + " " + (byAlias("two") == First));
        // A First is written under its later alias, and read back as a First.
        out("first " + through(new First()));
        // The alias moves to Second. First loses it (written under it, a First
        // would read back a Second), and its older alias does not come back.
        register("two", Second);
        out("moved " + (byAlias("two") == Second) + " " + through(new First()) + " " + through(new Second()));
        attempt("unknown alias", function() return byAlias("three"));
        attempt("null alias", function() {
            register(null, First);
            return "registered";
        });
        attempt("null class", function() {
            register("four", null);
            return "registered";
        });
        attempt("lookup of null", function() return byAlias(null));
    }

    static function variables() {
        var v = new URLVariables("a=1&b=x%20y&a=2&c=&e=%C3%A9&p=1+2");
        out("decoded " + shown(v) + " a is array " + Std.isOfType(Reflect.field(v, "a"), Array));
        out("decoded again " + pairs(new URLVariables(v.toString()).toString()));
        var w = new URLVariables();
        Reflect.setField(w, "name", "A B&C=D");
        Reflect.setField(w, "list", [1, "two"]);
        Reflect.setField(w, "accent", "\u00e9");
        out("written " + pairs(w.toString()));
        var empty = new URLVariables("x=1&&y=2&");
        out("empty pieces " + shown(empty));
        attempt("no equals sign", function() return new URLVariables("a=1&bad"));
        attempt("empty text", function() return new URLVariables("").toString());
        var kept = new URLVariables("k=1");
        attempt("decode into", function() {
            kept.decode("k=2&m=3");
            return shown(kept);
        });
        out("fresh " + new URLVariables().toString() + "|");
    }

    static function load(name:String, request:URLRequest, format:String) {
        var u = new URLLoader();
        u.dataFormat = cast format;
        u.addEventListener(Event.COMPLETE, function(_) {
            var d:Dynamic = u.data;
            out(name + " complete " + className(d) + " " + (Std.isOfType(d, URLVariables) ? shown(d) : Std.string(d)));
        });
        u.addEventListener("ioError", function(_) out(name + " ioError"));
        u.load(request);
    }

    static function requests() {
        load("variables", new URLRequest("vars.txt"), "variables");
        load("malformed", new URLRequest("plain.txt"), "variables");
        var get = new URLRequest("get.txt");
        get.data = new URLVariables("q=x%20y");
        load("get", get, "text");
        var post = new URLRequest("post.txt");
        post.method = "POST";
        post.data = new URLVariables("a=1&b=x%20y");
        load("post", post, "text");
        var nav = new URLRequest("page.html?q=0");
        nav.method = "POST";
        var vars = new URLVariables();
        Reflect.setField(vars, "first", "1");
        Reflect.setField(vars, "second", "two words");
        nav.data = vars;
        flash.Lib.getURL(nav, "_blank");
        out("navigated");
    }

    static function read() {
        var item:Dynamic = SharedObject.getLocal("typed").data.item;
        out("read back " + className(item) + " " + item.n + " " + item.label);
    }
}
