class BenchEmpty {
    static function main() {
        flash.Lib.trace("empty");
    }
}
