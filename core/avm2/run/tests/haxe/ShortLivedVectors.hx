// Two gigabytes of Vectors of 1 MiB of elements, each dropped a turn after it
// was made, in one script run; then the same Vectors kept, which pass the
// ceiling the test sets as live data.
class ShortLivedVectors {
    static function main() {
        var sum = 0.0;
        for (i in 0...2048) {
            var v = new flash.Vector<Float>(65536);
            v[65535] = i;
            sum += v[65535];
        }
        Out.line("dropped 2048 " + sum);
        var kept = [];
        try {
            for (i in 0...2048) kept.push(new flash.Vector<Float>(65536));
            Out.line("kept " + kept.length);
        } catch (e:flash.errors.Error) {
            Out.line("live " + e.errorID + (kept.length < 1024 ? " within the ceiling" : " past the ceiling"));
        }
        kept = null;
    }
}
