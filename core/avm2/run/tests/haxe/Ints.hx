// Integer arithmetic: recursion, wrap-around of Int, shifts and UInt.
class Ints {
    static function fib(n:Int):Int return n < 2 ? n : fib(n - 1) + fib(n - 2);

    static function gcd(a:Int, b:Int):Int {
        while (b != 0) {
            var t = a % b;
            a = b;
            b = t;
        }
        return a;
    }

    static function main() {
        Out.line("fib " + fib(24));
        Out.line("gcd " + gcd(1071, 462) + " " + gcd(17, 5));
        var big:Int = 0x7FFFFFFF;
        big = big + 1;
        Out.line("wrap " + big);
        var m:Int = 65536 * 65536;
        Out.line("mul " + m);
        var h = 0;
        for (i in 0...1000) h = (h * 31 + i) | 0;
        Out.line("hash " + h);
        Out.line("shifts " + (1 << 31) + " " + (-8 >> 1) + " " + (-8 >>> 28) + " " + (5 ^ 3) + " " + (~7));
        var u:UInt = 0xFFFFFFFF;
        Out.line("uint " + (u > 5 ? "above" : "below") + " " + Std.int(u % 7));
        var sum = 0;
        var i = 0;
        while (i < 100000) {
            sum += i & 255;
            i++;
        }
        Out.line("sum " + sum);
        var neg = -17;
        Out.line("div " + Std.int(neg / 5) + " " + (neg % 5));
    }
}
