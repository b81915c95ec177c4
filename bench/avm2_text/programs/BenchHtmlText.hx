// A 200 KB HTML page with 2,000 format runs set as htmlText on a 400-pixel
// wide field in DejaVu Sans, then its text, numLines and the metrics of every
// line. With -D base the page is built and nothing else is done. The page is
// also written out as pango markup of the same text and runs (-D markup, run
// with haxe --interp).
class BenchHtmlText {
    static function page(pango:Bool):String {
        var words = ["alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta", "iota", "kappa"];
        var b = new StringBuf();
        var run = 0;
        var length = 0;
        while (run < 2000) {
            var text = new StringBuf();
            for (i in 0...12) text.add(words[(run * 7 + i) % words.length] + " ");
            var t = text.toString();
            var color = ["#202020", "#a00000", "#0000a0", "#006000"][run % 4];
            if (pango) b.add('<span foreground="' + color + '"' + (run % 3 == 0 ? ' weight="bold"' : '') + '>' + t + '</span>');
            else b.add('<font color="' + color + '">' + (run % 3 == 0 ? '<b>' + t + '</b>' : t) + '</font>');
            if (run % 20 == 19) b.add(pango ? "\n" : "<br/>");
            run++;
        }
        return b.toString();
    }

    static function main() {
        #if markup
        Sys.print(page(true));
        #else
        var html = page(false);
        #if !base
        var fmt = new flash.text.TextFormat();
        fmt.font = "DejaVu Sans";
        fmt.size = 12;
        var t = new flash.text.TextField();
        t.defaultTextFormat = fmt;
        t.width = 400;
        t.height = 300;
        t.multiline = true;
        t.wordWrap = true;
        t.htmlText = html;
        var sum = t.text.length;
        for (i in 0...t.numLines) sum += Std.int(t.getLineMetrics(i).height);
        flash.Lib.trace("html " + html.length + " lines " + t.numLines + " sum " + sum);
        #else
        flash.Lib.trace("html " + html.length);
        #end
        #end
    }
}
