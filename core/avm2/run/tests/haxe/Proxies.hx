// A Proxy subclass answering every property operation through its
// flash_proxy methods, each call logged; its own fields and methods are
// traits and never reach the proxy. The movie's lines are in the test.
import flash.utils.Proxy;

class Store extends Proxy {
    public var log:Array<String> = [];
    public var own = "trait";
    var keys:Array<String> = ["a", "b"];
    var values:Map<String, Dynamic> = new Map();

    public function new() {
        super();
        values.set("a", 1);
        values.set("b", "two");
    }

    public function method():String return "method";

    static function text(name:Dynamic):String {
        if (!Std.isOfType(name, flash.utils.QName)) return "'" + Std.string(name) + "'";
        var q:flash.utils.QName = cast name;
        return "QName(" + (q.uri == null ? "null" : q.uri) + "," + q.localName + ")";
    }

    @:ns("http://www.adobe.com/2006/actionscript/flash/proxy") override function getProperty(name:Dynamic):Dynamic {
        log.push("get " + text(name));
        return values.get(Std.string(name));
    }

    @:ns("http://www.adobe.com/2006/actionscript/flash/proxy") override function setProperty(name:Dynamic, value:Dynamic):Void {
        log.push("set " + text(name) + "=" + Std.string(value));
        if (!values.exists(Std.string(name))) keys.push(Std.string(name));
        values.set(Std.string(name), value);
    }

    @:ns("http://www.adobe.com/2006/actionscript/flash/proxy") override function callProperty(name:Dynamic, rest:haxe.extern.Rest<Dynamic>):Dynamic {
        var args:Array<Dynamic> = cast rest;
        log.push("call " + text(name) + "(" + args.join(",") + ")");
        return "called " + Std.string(name);
    }

    @:ns("http://www.adobe.com/2006/actionscript/flash/proxy") override function hasProperty(name:Dynamic):Bool {
        log.push("has " + text(name));
        return values.exists(Std.string(name));
    }

    @:ns("http://www.adobe.com/2006/actionscript/flash/proxy") override function deleteProperty(name:Dynamic):Bool {
        log.push("delete " + text(name));
        var had = values.exists(Std.string(name));
        values.remove(Std.string(name));
        keys.remove(Std.string(name));
        return had;
    }

    @:ns("http://www.adobe.com/2006/actionscript/flash/proxy") override function nextNameIndex(index:Int):Int {
        log.push("nextNameIndex " + index);
        return index < keys.length ? index + 1 : 0;
    }

    @:ns("http://www.adobe.com/2006/actionscript/flash/proxy") override function nextName(index:Int):String {
        log.push("nextName " + index);
        return keys[index - 1];
    }

    @:ns("http://www.adobe.com/2006/actionscript/flash/proxy") override function nextValue(index:Int):Dynamic {
        log.push("nextValue " + index);
        return values.get(keys[index - 1]);
    }
}

class Bare extends Proxy {
    public function new() {
        super();
    }
}

class Proxies {
    static function flush(s:Store):Void {
        for (l in s.log) flash.Lib.trace(l);
        s.log = [];
    }

    static function main() {
        var s = new Store();
        var d:Dynamic = s;
        flash.Lib.trace("read " + d.a + " " + d.b + " " + d.zz);
        flush(s);
        d.c = 3;
        d[7] = "seven";
        flush(s);
        flash.Lib.trace("call " + d.greet(1, "x"));
        flush(s);
        flash.Lib.trace("in " + untyped __in__("a", d) + " " + untyped __in__("zz", d));
        // A public call of hasOwnProperty is a call the proxy answers; the
        // prototype's function asks hasProperty.
        flash.Lib.trace("own " + d.hasOwnProperty("b") + " " + untyped __global__["Object"].prototype.hasOwnProperty.call(d, "b"));
        flush(s);
        flash.Lib.trace("delete " + untyped __delete__(d, "c") + " " + untyped __delete__(d, "zz"));
        flush(s);
        var names:Array<String> = untyped __keys__(d);
        flash.Lib.trace("keys " + names.join(","));
        flush(s);
        flash.Lib.trace("traits " + d.own + " " + d.method() + " " + s.log.length);
        var b:Dynamic = new Bare();
        try {
            var v = b.x;
            flash.Lib.trace("no error " + v);
        } catch (e:flash.errors.Error) {
            flash.Lib.trace("bare " + e.errorID + " " + e.name);
        }
    }
}
