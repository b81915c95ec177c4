class BenchFib {
    static function fib(n:Int):Int return n < 2 ? n : fib(n - 1) + fib(n - 2);

    static function main() {
        flash.Lib.trace("fib " + fib(25));
    }
}
