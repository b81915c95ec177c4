// One call op meeting receivers of several classes in turn, the same
// method through a base class, an interface and a static, arguments whose
// kinds change from call to call, and a recursion whose receivers alternate:
// each call must reach the method of its own receiver.
interface Named {
    function name():String;
}

class Shape implements Named {
    public var size:Int;

    public function new(size:Int) {
        this.size = size;
    }

    public function area():Int {
        return size;
    }

    public function name():String {
        return "shape";
    }

    public function scaled(by:Float):Float {
        return size * by;
    }

    public function walk(n:Int, other:Shape):Int {
        return n <= 0 ? area() : area() + other.walk(n - 1, this);
    }
}

class Square extends Shape {
    override public function area():Int {
        return size * size;
    }

    override public function name():String {
        return "square";
    }
}

class Cube extends Square {
    override public function area():Int {
        return size * size * size;
    }
}

class Plain implements Named {
    public function new() {}

    public function name():String {
        return "plain";
    }
}

class CallSites {
    static function twice(n:Int):Int {
        return n * 2;
    }

    static function total(shapes:Array<Shape>):Int {
        var sum = 0;
        for (s in shapes) sum += s.area();
        return sum;
    }

    static function main() {
        var shapes:Array<Shape> = [new Shape(2), new Square(3), new Cube(4), new Square(5), new Shape(6), new Cube(2)];
        var line = "";
        for (s in shapes) line += s.area() + " ";
        Out.line("areas " + line);
        var sum = 0;
        for (round in 0...1000) sum += total(shapes) + twice(round);
        Out.line("sum " + sum);
        var named:Array<Named> = [new Plain(), new Square(1), new Shape(1), new Plain(), new Cube(1)];
        var names = "";
        for (round in 0...3) for (n in named) names += n.name() + " ";
        Out.line("names " + names);
        var s = new Square(3);
        var args:Array<Float> = [2, 1.5, -1, 0.25, 7];
        var scaled = "";
        for (a in args) scaled += s.scaled(a) + " ";
        Out.line("scaled " + scaled);
        Out.line("walk " + new Shape(2).walk(7, new Cube(3)) + " " + new Cube(2).walk(8, new Square(5)));
    }
}
