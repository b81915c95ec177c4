// Generic classes and interfaces, type parameters with constraints.
interface Box<T> {
    function get():T;
}

class Cell<T> implements Box<T> {
    var v:T;

    public function new(v:T) this.v = v;

    public function get():T return v;

    public function map<U>(f:T->U):Cell<U> return new Cell(f(v));
}

class Pair<A, B> {
    public var a:A;
    public var b:B;

    public function new(a:A, b:B) {
        this.a = a;
        this.b = b;
    }

    public function swap():Pair<B, A> return new Pair(b, a);
}

class Stack<T> {
    var items:Array<T> = [];
    var n:Int = 0;

    public function new() {}

    public function push(x:T) {
        items[n] = x;
        n++;
    }

    public function pop():T {
        n--;
        return items[n];
    }

    public function size():Int return n;
}

class Generics {
    static function sum(b:Box<Int>, c:Box<Int>):Int return b.get() + c.get();

    static function main() {
        var c = new Cell(20);
        var d = c.map(function(x) return x * 3);
        Out.line("cells " + sum(c, d));
        var s = new Cell("abc").map(function(x) return x + "def");
        Out.line("string cell " + s.get());
        var p = new Pair(1, "one").swap();
        Out.line("pair " + p.a + " " + p.b);
        var st = new Stack<Int>();
        for (i in 0...5) st.push(i * i);
        var out = "";
        while (st.size() > 0) out += st.pop() + " ";
        Out.line("stack " + out);
    }
}
