// Method values: a method read twice from one object is one function value
// (equal, found by indexOf, removable from a listener list by a fresh read),
// methods of other objects or other names differ, and static methods are
// the same each time. In the movie the listener list is an EventDispatcher.
class Counter {
    public var hits = 0;

    public function new() {}

    public function hit(e:Dynamic):Void hits++;

    public function other(e:Dynamic):Void {}

    public static function helper():Int return 7;

    public static function maker():Int return 8;
}

class Methods {
    static function listeners(a:Counter) {
        #if flash
        var d = new flash.events.EventDispatcher();
        d.addEventListener("ping", a.hit);
        d.dispatchEvent(new flash.events.Event("ping"));
        d.removeEventListener("ping", a.hit);
        d.dispatchEvent(new flash.events.Event("ping"));
        Out.line("listener " + a.hits + " " + d.hasEventListener("ping"));
        #else
        var d:Array<Dynamic->Void> = [];
        d.push(a.hit);
        for (f in d) f(null);
        d.remove(a.hit);
        for (f in d) f(null);
        Out.line("listener " + a.hits + " " + (d.length > 0));
        #end
    }

    static function main() {
        var a = new Counter();
        var b = new Counter();
        var f1:Dynamic = a.hit;
        var f2:Dynamic = a.hit;
        Out.line("same " + Reflect.compareMethods(a.hit, a.hit) + " " + (f1 == f2));
        Out.line("other object " + Reflect.compareMethods(a.hit, b.hit));
        Out.line("other method " + Reflect.compareMethods(a.hit, a.other));
        Out.line("static " + Reflect.compareMethods(Counter.helper, Counter.helper) + " "
            + Reflect.compareMethods(Counter.helper, Counter.maker));
        var list:Array<Dynamic> = [a.hit, b.hit, a.other];
        Out.line("indexOf " + list.indexOf(b.hit) + " " + list.indexOf(a.other) + " " + list.indexOf(Counter.helper));
        listeners(a);
        var g:Dynamic = a.hit;
        g(null);
        Out.line("hits " + a.hits + " " + b.hits);
    }
}
