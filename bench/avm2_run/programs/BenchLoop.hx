class BenchLoop {
    static function main() {
        var sum = 0;
        var i = 0;
        while (i < 10000000) {
            sum = (sum + (i ^ (i >> 3))) | 0;
            i++;
        }
        flash.Lib.trace("loop " + sum);
    }
}
