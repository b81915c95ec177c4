// flash.utils, flash.system, flash.external, flash.ui and Collator as a
// program meets them: class names and definitions, describeType of its own
// classes, the multi-byte escapes, the capability values, the cursor and the
// clipboard, the host bridge, and timers of every kind on the player's clock.
import flash.events.TimerEvent;
import flash.utils.Timer;

interface IShape {
    function area():Float;
}

class Base {
    public var id:Int;
    public static var made:Int = 0;

    public function new(id:Int, ?label:String) {
        this.id = id;
    }

    public function describe():String
        return "base";
}

class Square extends Base implements IShape {
    public var side:Float;
    public static var count:Int = 0;

    public function new(side:Float) {
        super(1);
        this.side = side;
    }

    public function area():Float
        return side * side;

    override public function describe():String
        return "square";

    @:getter(sides) function get_sides():Int
        return 4;

    @:setter(colour) function set_colour(v:String):Void {}

    @:getter(scale) function get_scale():Float
        return 1;

    @:setter(scale) function set_scale(v:Float):Void {}

    public function resize(by:Float, ?keep:Bool):Square
        return this;
}

class Utils {
    static function out(s:String)
        flash.Lib.trace(s);

    static function attempt(label:String, f:Void->Dynamic) {
        try {
            out(label + " " + Std.string(f()));
        } catch (e:flash.errors.Error) {
            out(label + " " + e.errorID + " " + e.message);
        } catch (e:Dynamic) {
            out(label + " threw " + Std.string(e));
        }
    }

    static function names() {
        var qcn:Dynamic = (untyped __global__["flash.utils.getQualifiedClassName"]);
        var qsn:Dynamic = (untyped __global__["flash.utils.getQualifiedSuperclassName"]);
        var byName:Dynamic = (untyped __global__["flash.utils.getDefinitionByName"]);
        for (v in ([1, 1.5, 268435456.0, -0.0, untyped __global__["undefined"], null, "s", true, flash.display.Sprite, new Square(2), Square] : Array<Dynamic>))
            out("name " + qcn(v) + " super " + qsn(v));
        out("byName Sprite " + (byName("flash.display.Sprite") == flash.display.Sprite));
        var square:Dynamic = Square;
        out("byName Square " + (byName("Square") == square) + " " + (byName("::Square") == square));
        out("byName Vector " + qcn(byName("__AS3__.vec::Vector.<flash.display.Sprite>")));
        attempt("byName missing", function() return byName("flash.display.Nothing"));
        attempt("byName null", function() return byName(null));
        out("haxe " + Type.getClassName(Square) + " " + Type.getClassName(flash.display.Sprite) + " "
            + (Type.resolveClass("flash.display.Sprite") == cast flash.display.Sprite) + " " + Type.getClassName(Type.getClass(new Square(1))));
    }

    static function attrs(x:Dynamic, names:Array<String>):String {
        var parts = [];
        for (n in names) {
            var a:Dynamic = x.attribute(n);
            if (a.length() > 0) parts.push(n + "=" + a.toString());
        }
        return parts.join(" ");
    }

    // Each element's line, the elements sorted: their order is the trait table's.
    static function describe(label:String, v:Dynamic) {
        var x:Dynamic = (untyped __global__["flash.utils.describeType"])(v);
        out(label + " type " + attrs(x, ["name", "base", "isDynamic", "isFinal", "isStatic"]));
        var lines = [];
        var walk = null;
        walk = function(parent:Dynamic, prefix:String) {
            var kids:Dynamic = parent.children();
            for (i in 0...kids.length()) {
                var k:Dynamic = kids[i];
                var line = prefix + k.name().toString() + " "
                    + attrs(k, ["name", "type", "access", "declaredBy", "returnType", "uri", "index", "optional"]);
                if (k.name().toString() == "factory") {
                    walk(k, "factory ");
                    line = prefix + "factory " + attrs(k, ["type"]);
                } else {
                    var params:Dynamic = k.children();
                    for (j in 0...params.length())
                        line += " (" + params[j].name().toString() + " " + attrs(params[j], ["index", "type", "optional", "name", "key", "value"]) + ")";
                }
                lines.push(line);
            }
        };
        walk(x, "");
        lines.sort(function(a, b) return a < b ? -1 : a > b ? 1 : 0);
        for (l in lines)
            if (l.indexOf("declaredBy=Object") < 0) out(label + " " + l);
        attempt(label + " undefined", function() return (untyped __global__["flash.utils.describeType"])(untyped __global__["undefined"]));
    }

    static function escapes() {
        var esc:Dynamic = (untyped __global__["flash.utils.escapeMultiByte"]);
        var unesc:Dynamic = (untyped __global__["flash.utils.unescapeMultiByte"]);
        for (s in ["a b", "\u00e9", "a\u0000b", null, "-_.*+/@~", "\u{1F600}"])
            out("escape " + esc(s));
        for (s in ["%C3%A9", "%41%42c", "%zz1", "%4z1", "%41%zz", "100%", "%41%4", "%FF", "%e2%82%ac!"]) {
            var r:String = unesc(s);
            var codes = [for (i in 0...r.length) StringTools.hex(r.charCodeAt(i))];
            out("unescape " + s + " " + codes.join(","));
        }
    }

    static function collators() {
        var c = new flash.globalization.Collator("fr-FR");
        out("collator " + c.requestedLocaleIDName + " " + c.actualLocaleIDName + " " + c.lastOperationStatus + " "
            + c.ignoreCase + " " + c.numericComparison);
        var pairs = [["a", "A"], ["A", "a"], ["a", "B"], ["ab", "a"], ["", ""], ["ab", "Ab"], ["", "a"], ["10", "9"], ["\u00e9", "e"]];
        out("sorting " + [for (p in pairs) c.compare(p[0], p[1])].join(" "));
        c.ignoreCase = true;
        out("ignoring " + [for (p in pairs) c.compare(p[0], p[1])].join(" ") + " " + c.equals("abc", "ABC") + " "
            + c.lastOperationStatus);
        var m = new flash.globalization.Collator("en-US", cast "matching");
        out("matching " + m.ignoreCase + " " + m.ignoreDiacritics + " " + m.ignoreSymbols + " " + m.numericComparison + " "
            + m.lastOperationStatus);
        attempt("mode Sorting", function() return new flash.globalization.Collator("en-US", cast "Sorting"));
        attempt("compare null", function() return c.compare(null, "a"));
        attempt("compare null 2", function() return c.compare("a", null));
        out("locales " + flash.globalization.Collator.getAvailableLocaleIDNames().join(","));
    }

    static function system() {
        var C = flash.system.Capabilities;
        out("capabilities " + C.language + " | " + C.manufacturer + " | " + C.os + " | " + C.playerType + " | " + C.version + " | "
            + C.screenDPI + " | " + C.screenResolutionX + "x" + C.screenResolutionY + " | " + C.touchscreenType + " | "
            + C.pixelAspectRatio + " | " + C.hasAudio + " " + C.isDebugger + " " + C.cpuArchitecture + " " + C.screenColor
            + " " + C.maxLevelIDC + " " + C.hasMultiChannelAudio("DolbyDigital"));
        out("system " + flash.system.System.totalMemory + " " + flash.system.System.freeMemory + " "
            + flash.system.System.privateMemory + " " + flash.system.System.totalMemoryNumber);
        out("security " + flash.system.Security.sandboxType + " " + flash.system.Security.pageDomain + " "
            + flash.system.Security.REMOTE);
        flash.system.Security.allowDomain("*");
        flash.system.System.gc();
        flash.system.System.setClipboard("copied \u00e9");
        attempt("clipboard null", function() {
            flash.system.System.setClipboard(null);
            return "set";
        });
        attempt("exit", function() {
            flash.system.System.exit(0);
            return "went on";
        });
        out("domains " + (flash.system.SecurityDomain.currentDomain == flash.system.SecurityDomain.currentDomain) + " "
            + (untyped __global__["flash.utils.getQualifiedClassName"])(flash.system.WorkerDomain.current.createWorker(new flash.utils.ByteArray())));
        attempt("new SecurityDomain", function() return Type.createInstance(flash.system.SecurityDomain, []));
        attempt("createWorker null", function() return flash.system.WorkerDomain.current.createWorker(null));
        out("keyboard " + flash.ui.Keyboard.physicalKeyboardType + " " + flash.ui.Keyboard.physicalKeyboardType + " "
            + flash.ui.Keyboard.capsLock + " " + flash.ui.Keyboard.isAccessible() + " " + flash.ui.Keyboard.ENTER + " "
            + flash.ui.Keyboard.A);
    }

    static function cursors() {
        var M = flash.ui.Mouse;
        out("cursor " + M.cursor);
        M.cursor = "ibeam";
        out("cursor " + M.cursor);
        M.cursor = "button";
        M.cursor = "hand";
        attempt("cursor Arrow", function() {
            M.cursor = "Arrow";
            return M.cursor;
        });
        attempt("cursor null", function() {
            M.cursor = null;
            return M.cursor;
        });
        M.registerCursor("busy", new flash.ui.MouseCursorData());
        M.cursor = "busy";
        out("cursor " + M.cursor);
        M.unregisterCursor("never");
        out("cursor " + M.cursor);
        M.unregisterCursor("busy");
        out("cursor " + M.cursor);
        M.cursor = "arrow";
        M.cursor = "auto";
        out("cursor " + M.cursor);
        M.hide();
        M.show();
    }

    static function bridge() {
        var E = flash.external.ExternalInterface;
        out("external " + E.available + " " + E.objectID);
        attempt("call", function() return E.call("add", 1, "two", [true, null], {k: 2.5}));
        attempt("call null", function() return E.call(null));
        attempt("call nothing", function() return E.call("nothing"));
        attempt("addCallback", function() {
            E.addCallback("cb", function(x) return x);
            E.addCallback("cb", function(x) return x);
            E.addCallback("gone", function(x) return x);
            E.addCallback("gone", null);
            E.addCallback("never", null);
            return "added";
        });
        attempt("fscommand quit", function() {
            flash.Lib.fscommand("quit");
            return "sent";
        });
        attempt("fscommand", function() {
            untyped __global__["flash.system.fscommand"](null, null);
            return "sent";
        });
    }

    static function timers() {
        var setTimeout:Dynamic = (untyped __global__["flash.utils.setTimeout"]);
        var setInterval:Dynamic = (untyped __global__["flash.utils.setInterval"]);
        var clearTimeout:Dynamic = (untyped __global__["flash.utils.clearTimeout"]);
        var clearInterval:Dynamic = (untyped __global__["flash.utils.clearInterval"]);
        var getTimer:Dynamic = (untyped __global__["flash.utils.getTimer"]);
        var start:Int = getTimer();
        function at(s:String)
            out("t+" + (getTimer() - start) + " " + s);
        var f16:Dynamic = function(a:String, b:String) at("timeout 16 " + a + b);
        var f17:Dynamic = function() at("timeout 17");
        var fm5:Dynamic = function() at("timeout -5");
        out("timeout ids " + (setTimeout(f16, 16, "x", "y") : Int) + " " + setTimeout(f17, 17) + " " + setTimeout(fm5, -5));
        var calls = 0;
        var interval:Int = 0;
        interval = setInterval(function() {
            calls++;
            at("interval " + calls);
            if (calls == 3) clearTimeout(interval);
        }, 25);
        out("interval id " + interval);
        var gone = setInterval(function() at("never"), 10);
        clearInterval(gone);
        clearTimeout(999);

        var t1 = new Timer(0, 3);
        t1.addEventListener(TimerEvent.TIMER, function(_) at("t1 timer " + t1.currentCount + " " + t1.running));
        var restarted = false;
        t1.addEventListener(TimerEvent.TIMER_COMPLETE, function(_) {
            at("t1 complete " + t1.currentCount + " " + t1.running);
            if (!restarted) {
                restarted = true;
                t1.reset();
                t1.repeatCount = 1;
                t1.start();
                at("t1 restarted " + t1.running);
            }
        });
        t1.start();
        t1.start();
        var t2 = new Timer(50);
        t2.addEventListener(TimerEvent.TIMER, function(_) {
            at("t2 timer " + t2.currentCount + " delay " + t2.delay);
            if (t2.currentCount == 1) t2.delay = 100;
            if (t2.currentCount == 2) t2.stop();
        });
        t2.start();
        attempt("delay -1", function() return new Timer(-1));
        attempt("delay NaN", function() {
            t2.delay = Math.NaN;
            return t2.delay;
        });
        out("t2 " + t2.running + " " + t2.repeatCount + " " + t1.running);
    }

    static function main() {
        names();
        describe("square", new Square(2));
        describe("class", Square);
        describe("int", 5);
        var kinds = [];
        for (v in ([5, 5.0, 5.5, -0.0, 268435456.0, null, Math.NaN] : Array<Dynamic>))
            kinds.push((untyped __global__["flash.utils.describeType"])(v).attribute("name").toString());
        out("kinds " + kinds.join(" "));
        escapes();
        collators();
        system();
        cursors();
        bridge();
        timers();
    }
}
