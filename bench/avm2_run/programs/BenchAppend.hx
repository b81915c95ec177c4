class BenchAppend {
    static function main() {
        var t0 = flash.Lib.getTimer();
        var s = "";
        var i = 0;
        while (i < 200000) {
            s += "x";
            i++;
        }
        Clock.report("append", s.length, t0);
    }
}
