class BenchLoop {
    static function main() {
        var t0 = flash.Lib.getTimer();
        var sum = 0;
        var i = 0;
        while (i < 10000000) {
            sum = (sum + (i ^ (i >> 3))) | 0;
            i++;
        }
        Clock.report("loop", sum, t0);
    }
}
