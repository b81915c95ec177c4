// A TextField grown a line at a time: 10,000 lines of 65 characters by
// appendText, replaceText at the end, text += and htmlText += (-D mode=...;
// "chat" is appendText on a wrapping field that scrolls to its last line
// after each one; "page" sets htmlText to a page the script extends itself).
// With -D mode=base the lines are built and nothing else.
class BenchTextGrow {
    static function main() {
        var mode = haxe.macro.Compiler.getDefine("mode");
        var n = Std.parseInt(haxe.macro.Compiler.getDefine("lines"));
        var fmt = new flash.text.TextFormat();
        fmt.font = "DejaVu Sans";
        fmt.size = 12;
        var t = new flash.text.TextField();
        t.defaultTextFormat = fmt;
        t.width = 400;
        t.height = 300;
        t.multiline = true;
        t.wordWrap = mode == "wrap" || mode == "chat";
        var built = 0;
        var page = "";
        for (i in 0...n) {
            var line = "line " + i + " the quick brown fox jumps over the lazy dog once again\n";
            if (mode == "base") built += line.length;
            else if (mode == "plus") t.text += line;
            else if (mode == "html") t.htmlText += "<p>line " + i + " the quick <b>brown</b> fox jumps over the lazy dog once again</p>";
            else if (mode == "page") {
                page += "<p>line " + i + " the quick <b>brown</b> fox jumps over the lazy dog once again</p>";
                t.htmlText = page;
            }
            else if (mode == "replace") t.replaceText(t.length, t.length, line);
            else t.appendText(line);
            if (mode == "chat") t.scrollV = t.maxScrollV;
        }
        flash.Lib.trace(mode + " " + n + " length " + t.length + " lines " + t.numLines + " built " + built);
    }
}
