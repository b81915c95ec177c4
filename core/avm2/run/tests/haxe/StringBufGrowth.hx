// 120 million characters built by haxe's StringBuf (each add is s += piece),
// with a number turned into a string at every other add: the pieces and the
// strings each add makes are garbage, the text is kept.
class StringBufGrowth {
    static function main() {
        var chunk = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_-";
        var b = new StringBuf();
        var i = 0;
        while (i < 120000000) {
            b.add(chunk);
            b.add(i);
            i += chunk.length + Std.string(i).length;
        }
        var s = b.toString();
        Out.line("built " + s.length + " " + s.charCodeAt(s.length - 1));
    }
}
