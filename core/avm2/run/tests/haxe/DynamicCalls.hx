// Calls through untyped receivers: one call op meeting class objects,
// instances of a class and of subclasses that override, objects whose
// functions are their own properties (replaced after the first calls),
// functions held in fields and replaced, a receiver that is null, and a
// method that throws, and functions of a class's prototype replaced between
// calls. Each call must reach what its own receiver holds now.
// Thrown errors derive from the player's Error class in the movie (haxe's
// wrapper of other values reads a stack trace the player does not give).
#if flash
typedef FailureBase = flash.errors.Error;
#else
class FailureBase {
    public var message:String;

    public function new(m:String) message = m;
}
#end

class Failure extends FailureBase {
    public function new(why:String) super("failed: " + why);
}

class Counter {
    public var count:Int = 0;

    public function new() {}

    public function step(by:Int):Int {
        count += by;
        return count;
    }

    public function name():String {
        return "counter";
    }

    public function fail(why:String):Int {
        throw new Failure(why);
    }

    public static function make(start:Int):Counter {
        var c = new Counter();
        c.count = start;
        return c;
    }

    public static function twice(x:Float):Float {
        return x * 2;
    }
}

class Doubler extends Counter {
    public function new() {
        super();
    }

    override public function step(by:Int):Int {
        return super.step(by * 2);
    }

    override public function name():String {
        return "doubler";
    }
}

class Holder {
    public function new() {}

    public dynamic function greet(who:String):String {
        return "hello " + who;
    }
}

class DynamicCalls {
    static function callName(o:Dynamic):String {
        return o.name();
    }

    static function callStep(o:Dynamic, by:Int):Dynamic {
        return o.step(by);
    }

    static function callGreet(o:Dynamic):String {
        return o.greet("you");
    }

    // A name the class does not define, found on its prototype: the movie
    // sets it there; haxe's interpreter calls what was set.
    static var extraStandIn:Void->String;

    static function callExtra(o:Dynamic):String {
        #if flash
        return o.extra();
        #else
        return extraStandIn();
        #end
    }

    static function setExtra(f:Void->String) {
        #if flash
        var proto:Dynamic = untyped Counter.prototype;
        proto.extra = f;
        #else
        extraStandIn = f;
        #end
    }

    static function main() {
        // Statics of a class object, the same site many times.
        var c:Dynamic = Counter;
        var sum = 0.0;
        for (i in 0...50)
            sum += c.twice(i) / 4;
        Out.line("statics " + sum + " " + c.make(7).count);

        // One site, receivers of several classes and plain objects in turn.
        var plain:Dynamic = {name: function() return "plain"};
        var receivers:Array<Dynamic> = [new Counter(), new Doubler(), plain, new Counter(), plain, new Doubler()];
        var names = [];
        for (round in 0...3)
            for (r in receivers)
                names.push(callName(r));
        Out.line("names " + names.join(","));

        // The same site after an object's own function is replaced.
        for (i in 0...5)
            callName(plain);
        plain.name = function() return "replaced";
        Out.line("after replace " + callName(plain) + " " + callName(receivers[0]));
        Reflect.setField(plain, "name", function() return "set again");
        Out.line("after setField " + callName(plain));

        // Overrides reached through the base class's name, results summed.
        var steps = [];
        var a:Dynamic = new Counter(), b:Dynamic = new Doubler();
        for (i in 0...4) {
            steps.push(callStep(a, i));
            steps.push(callStep(b, i));
        }
        Out.line("steps " + steps.join(","));

        // A field holding a function, replaced between calls at one site.
        var h:Dynamic = new Holder();
        var greets = [callGreet(h), callGreet(h)];
        h.greet = function(who:String) return "bye " + who;
        greets.push(callGreet(h));
        greets.push(callGreet(new Holder()));
        greets.push(callGreet({greet: function(who:String) return "anon " + who}));
        Out.line("greets " + greets.join(","));

        // Prototype functions, replaced after the first calls.
        var p:Dynamic = new Counter();
        setExtra(function() return "first");
        var extras = [callExtra(p), callExtra(p)];
        setExtra(function() return "second");
        extras.push(callExtra(p));
        Out.line("extras " + extras.join(","));

        // Void calls, then a receiver that goes null, then one that throws.
        var v:Dynamic = new Counter();
        for (i in 0...3)
            v.step(1);
        Out.line("void calls " + v.count);
        var outcomes = [];
        var maybe:Array<Dynamic> = [new Counter(), null, new Doubler()];
        for (m in maybe) {
            try {
                outcomes.push(callName(m));
            } catch (e:Dynamic) {
                outcomes.push("null receiver");
            }
        }
        Out.line("outcomes " + outcomes.join(","));
        var f:Dynamic = new Doubler();
        for (i in 0...3) {
            try {
                f.fail("round " + i);
            } catch (e:Failure) {
                Out.line(e.message);
            }
        }
    }
}
