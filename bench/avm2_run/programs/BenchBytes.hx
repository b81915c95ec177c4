class BenchBytes {
    static function main() {
        var t0 = flash.Lib.getTimer();
        var ba = new flash.utils.ByteArray();
        ba.length = 65536;
        var sum = 0;
        for (round in 0...100) {
            for (i in 0...65536)
                ba[i] = (i + round) & 255;
            for (i in 0...65536)
                sum = (sum + ba[i]) | 0;
        }
        Clock.report("bytes", sum, t0);
    }
}
