// A small program: an interface, a class chain with overrides, a final class,
// a property with a getter and a setter, statics.
interface Shape {
    function area():Float;
    function name():String;
}

class Base implements Shape {
    public var id:Int;
    var label:String;
    static var created:Int = 0;
    public function new(id:Int) {
        this.id = id;
        label = "base";
        created++;
    }
    public function area():Float return 0;
    public function name():String return label;
    public var size(get, set):Int;
    function get_size():Int return id;
    function set_size(v:Int):Int return id = v;
    public static function count():Int return created;
}

class Circle extends Base {
    public var r:Float;
    public function new(id:Int, r:Float) {
        super(id);
        this.r = r;
    }
    override public function area():Float return Math.PI * r * r;
    override public function name():String return "circle";
}

final class Square extends Circle {
    var side:Float;
    public function new(id:Int, side:Float) {
        super(id, 0);
        this.side = side;
    }
    override public function area():Float return side * side;
}

class Small {
    static function main() {
        var shapes:Array<Shape> = [new Base(1), new Circle(2, 1.5), new Square(3, 2)];
        var total = 0.0;
        for (s in shapes) total += s.area();
        trace(total + " " + Base.count());
    }
}
