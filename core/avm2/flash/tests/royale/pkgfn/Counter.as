package pkgfn {
public class Counter {
    public static var label:String = "counter";
    private var n:int;
    public function Counter(n:int) { this.n = n; }
    public function twice():int { return n * 2; }
}
}
