// Number printing and parsing, Math, and a dynamic object: node runs the
// JavaScript build of the same source for the expected text.
class Floats {
    static function main() {
        var xs:Array<Float> = [0.1 + 0.2, 1 / 3, 1e21, 1.5e-7, -0.0, 123456789.125, Math.PI, Math.sqrt(2), 2.5 * 4];
        for (i in 0...xs.length) Out.line("f " + xs[i]);
        Out.line("parse " + Std.parseFloat("3.25") + " " + Std.parseInt("42"));
        var o:Dynamic = {a: 1, b: "two"};
        Out.line("dyn " + o.a + " " + o.b);
        var s = "hello";
        Out.line("len " + s.length);
    }
}
