package {
import flash.display.Sprite;
import flash.events.Event;
import flash.utils.Dictionary;

// Dictionary keys by identity: object, function, XML, number and string keys
// on a Dictionary, a subclass and untyped, and weak keys across collections.
public class Dictionaries extends Sprite {
    private var weak:Dictionary;
    private var kept:Object;
    private var frames:int = 0;

    public function Dictionaries() {
        run("typed", new Dictionary());
        run("subclass", new KeyedMap());
        runUntyped("untyped", new Dictionary());
        churn();

        weak = new Dictionary(true);
        kept = {name: "kept"};
        weak[kept] = "kept";
        for (var i:int = 0; i < 20; i++) weak[{n: i}] = i;
        trace("weak before " + count(weak));
        addEventListener(Event.ENTER_FRAME, onFrame);
    }

    private function onFrame(e:Event):void {
        if (++frames != 3) return;
        var names:* = [];
        for (var k:* in weak) names.push(k === kept ? "kept" : k === null ? "null" : typeof k);
        trace("weak after " + names.join(","));
        removeEventListener(Event.ENTER_FRAME, onFrame);
    }

    private static function run(label:String, d:Dictionary):void {
        var a:Object = {}, b:Object = {};
        var f:Function = function():void {};
        var g:Function = function():void {};
        var x:XML = <a/>;
        var y:XML = <a/>;
        d[a] = "a";
        d[b] = "b";
        d[f] = "f";
        d[g] = "g";
        d[x] = "x";
        d[y] = "y";
        d[1] = "one";
        d["1"] = "one again";
        d["s"] = "s";
        d[2.5] = "two and a half";
        trace(label + " reads " + line("|", d[a], d[b], d[f], d[g], d[x], d[y], d[1], d["s"], d["2.5"], d[{}]));
        trace(label + " in " + line(",", a in d, f in d, x in d, 1 in d, "s" in d, {} in d, <a/> in d));
        trace(label + " delete " + (delete d[b]) + " " + (delete d[g]) + " " + (delete d[y]) + " " + (delete d["s"]));
        trace(label + " after " + line(",", b in d, g in d, y in d, "s" in d, a in d, d[a], d[f], d[x]));
        var found:* = [];
        for (var k:* in d) {
            if (k === a) found.push("a");
            else if (k === f) found.push("f");
            else if (k === x) found.push("x");
            else found.push(typeof k + ":" + k);
        }
        found.sort();
        trace(label + " keys " + found.join(","));
        var values:* = [];
        for each (var v:* in d) values.push(v);
        values.sort();
        trace(label + " values " + values.join(","));
    }

    private static function runUntyped(label:String, d:*):void {
        var a:Object = {}, b:Object = {};
        d[a] = 1;
        d[b] = 2;
        trace(label + " " + d[a] + " " + d[b] + " " + (a in d) + " " + (delete d[a]) + " " + (a in d) + " " + count(d));
    }

    // 50 keys set and 25 removed, as a game's object map does.
    private static function churn():void {
        var m:KeyedMap = new KeyedMap();
        var keys:* = [];
        for (var i:int = 0; i < 50; i++) {
            var k:Object = {i: i};
            keys.push(k);
            m.put(k, i);
        }
        for (i = 0; i < 50; i += 2) m.remove(keys[i]);
        var sum:int = 0;
        for each (var v:int in m) sum += v;
        trace("churn " + count(m) + " " + sum + " " + m.get(keys[1]) + " " + m.get(keys[0]));
    }

    private static function line(sep:String, ...items):String {
        var all:* = items;
        return all.join(sep);
    }

    private static function count(d:*):int {
        var n:int = 0;
        for (var k:* in d) n++;
        return n;
    }
}
}

import flash.utils.Dictionary;

dynamic class KeyedMap extends Dictionary {
    public function put(k:Object, v:*):void {
        this[k] = v;
    }
    public function get(k:Object):* {
        return this[k];
    }
    public function remove(k:Object):void {
        delete this[k];
    }
}
