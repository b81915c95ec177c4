// Classes, inheritance, overrides, super calls, interfaces, statics and
// accessors.
interface Shape {
    function area():Int;
    function name():String;
}

class Base implements Shape {
    public static var made:Int = 0;
    var w:Int;
    var h:Int;

    public function new(w:Int, h:Int) {
        this.w = w;
        this.h = h;
        made++;
    }

    public function area():Int return w * h;

    public function name():String return "base";

    public function describe():String return name() + " " + area();
}

class Square extends Base {
    public function new(s:Int) {
        super(s, s);
    }

    override public function name():String return "square";

    override public function describe():String return "[" + super.describe() + "]";
}

class Counter {
    var n:Int = 0;
    public var value(get, set):Int;

    public function new() {}

    function get_value():Int return n * 10;

    function set_value(v:Int):Int {
        n = v;
        return v;
    }
}

class Classes {
    static function yes(b:Bool):String return b ? "yes" : "no";

    static function main() {
        var shapes:Array<Shape> = [new Base(2, 3), new Square(4), new Base(5, 1)];
        var total = 0;
        for (s in shapes) {
            total += s.area();
            Out.line(s.name() + " " + s.area());
        }
        Out.line("total " + total + " made " + Base.made);
        Out.line(new Square(3).describe());
        Out.line(new Base(1, 7).describe());
        var c = new Counter();
        c.value = 4;
        Out.line("counter " + c.value);
        var b:Base = new Square(2);
        Out.line("is " + yes(Std.isOfType(b, Square)) + " " + yes(Std.isOfType(b, Shape)) + " " + yes(Std.isOfType(new Base(1, 1), Square)));
    }
}
