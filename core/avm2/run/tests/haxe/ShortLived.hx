// Two gigabytes of strings and objects made and dropped in one script run:
// each piece lives for one turn of the loop.
class ShortLived {
    static function main() {
        var made = 0.0;
        var longest = 0;
        var i = 0;
        while (made < 2048.0 * 1024 * 1024) {
            var s = "x" + i;
            while (s.length < 262144) s += s;
            var o = {text: s, at: i, parts: [s.length, i]};
            if (o.parts[0] > longest) longest = o.parts[0];
            made += s.length * 2;
            i++;
        }
        Out.line("made " + Std.int(made / 1048576) + " MB, the longest piece " + longest);
    }
}
