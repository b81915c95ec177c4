class BenchAppend {
    static function main() {
        var s = "";
        var i = 0;
        while (i < 200000) {
            s += "x";
            i++;
        }
        flash.Lib.trace("append " + s.length);
    }
}
