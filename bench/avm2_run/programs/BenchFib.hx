class BenchFib {
    static function fib(n:Int):Int return n < 2 ? n : fib(n - 1) + fib(n - 2);

    static function main() {
        var t0 = flash.Lib.getTimer();
        var r = fib(30);
        Clock.report("fib", r, t0);
    }
}
