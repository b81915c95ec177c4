// TextField through the player: a new field's state, every property read
// after a write, htmlText round trips, the text and selection methods over
// their range tables, formats of ranges and runs, and the line, character
// and paragraph queries of a laid-out field.
import flash.text.TextField;
import flash.text.TextFormat;

@:font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf") class DejaVu extends flash.text.Font {}

class WideField extends TextField {}

class TextFields {
    static function out(s:String) flash.Lib.trace(s);

    static function attempt(what:String, f:Void->Dynamic) {
        try {
            out(what + " -> " + Std.string(f()));
        } catch (e:flash.errors.Error) {
            out(what + " throws " + e.name + " " + e.errorID);
        } catch (e:Dynamic) {
            out(what + " throws " + Std.string(e));
        }
    }

    static function fmt(f:TextFormat):String {
        var d:Dynamic = f;
        return "font " + d.font + " size " + d.size + " color " + d.color + " bold " + d.bold + " italic " + d.italic;
    }

    static function rect(r:flash.geom.Rectangle):String {
        return r == null ? "null" : "(" + r.x + "," + r.y + " " + r.width + "x" + r.height + ")";
    }

    static function state(t:Dynamic):String {
        return "text '" + t.text + "' sel " + t.selectionBeginIndex + "-" + t.selectionEndIndex + " caret "
            + t.caretIndex;
    }

    static function main() {
        var plain = new TextField();
        var sub = new WideField();
        for (t in [plain, (sub : TextField)])
            out("new " + t.x + "," + t.y + " " + t.width + "x" + t.height + " type " + t.type + " selectable "
                + t.selectable + " text '" + t.text + "' length " + t.length + " numLines " + t.numLines
                + " autoSize " + t.autoSize + " scrollV " + t.scrollV + " maxScrollV " + t.maxScrollV);
        out("defaults " + fmt(plain.defaultTextFormat) + " textColor " + plain.textColor + " html " + plain.htmlText);

        // Properties written then read.
        var t:Dynamic = new TextField();
        var flags = ["alwaysShowSelection", "background", "border", "condenseWhite", "displayAsPassword",
            "embedFonts", "multiline", "wordWrap", "selectable"];
        for (n in flags) {
            var before = Reflect.getProperty(t, n);
            Reflect.setProperty(t, n, !before);
            out(n + " " + before + " -> " + Reflect.getProperty(t, n));
            Reflect.setProperty(t, n, before);
        }
        t.backgroundColor = 0x12345678;
        t.borderColor = -1;
        out("backgroundColor " + StringTools.hex(t.backgroundColor) + " borderColor " + StringTools.hex(t.borderColor));
        attempt("autoSize LEFT", function() return t.autoSize = "LEFT");
        attempt("autoSize null", function() return t.autoSize = null);
        for (a in ["left", "center", "right", "none"]) {
            t.autoSize = a;
            out("autoSize " + a + " reads " + t.autoSize);
        }
        attempt("type null", function() return t.type = null);
        attempt("type Dynamic", function() return t.type = "Dynamic");
        t.type = "input";
        out("type input reads " + t.type);
        t.type = "dynamic";
        t.antiAliasType = "advanced";
        t.antiAliasType = "sharp";
        out("antiAliasType after sharp " + t.antiAliasType);
        attempt("antiAliasType null", function() return t.antiAliasType = null);
        t.gridFitType = "subpixel";
        out("gridFitType subpixel reads " + t.gridFitType);
        t.gridFitType = "Pixel";
        out("gridFitType after Pixel " + t.gridFitType);
        t.thickness = 1000;
        t.sharpness = -1000;
        out("thickness " + t.thickness + " sharpness " + t.sharpness);
        t.thickness = 1.1;
        out("thickness 1.1 reads " + t.thickness);
        t.maxChars = -5;
        out("maxChars " + t.maxChars);
        t.restrict = "a-z";
        out("restrict " + t.restrict);
        t.restrict = null;
        out("restrict null reads " + t.restrict);
        t.mouseWheelEnabled = false;
        out("mouseWheelEnabled " + t.mouseWheelEnabled);
        attempt("text null", function() return t.text = null);
        t.htmlText = null;
        out("htmlText null shows '" + t.text + "'");
        attempt("defaultTextFormat null", function() return t.defaultTextFormat = null);

        // htmlText round trips.
        var h = new TextField();
        h.htmlText = "<b>bold</b> and <i>it</i><font color='#ff0000' size='20'>red</font>";
        out("html text '" + h.text + "'");
        var once = h.htmlText;
        h.htmlText = once;
        out("html round trip same " + (h.htmlText == once));
        out("html " + once);

        // Text changes.
        var e = new TextField();
        e.appendText("hello");
        out("append " + state(e));
        e.replaceText(2, 1, "X");
        out("replaceText 2,1 " + state(e));
        e.replaceText(-1, -1, "!");
        out("replaceText -1,-1 " + state(e));
        e.replaceText(1, 3, "EL");
        out("replaceText 1,3 " + state(e));
        e.replaceText(0, -1, "whole");
        out("replaceText 0,-1 " + state(e));
        attempt("appendText null", function() {
            e.appendText(null);
            return state(e);
        });
        var s = new TextField();
        s.text = "0123456789";
        s.setSelection(8, 3);
        out("setSelection 8,3 " + state(s) + " selected '" + s.selectedText + "'");
        s.setSelection(-1, -1);
        out("setSelection -1,-1 " + state(s));
        s.setSelection(5, 2);
        s.replaceSelectedText("ab");
        out("replaceSelectedText over 5,2 " + state(s));
        var fresh = new TextField();
        fresh.text = "xyz";
        fresh.replaceSelectedText("<");
        out("replaceSelectedText without a selection " + state(fresh));

        // Formats of ranges.
        var r = new TextField();
        var bold = new TextFormat();
        bold.bold = true;
        attempt("setTextFormat on empty", function() {
            r.setTextFormat(bold);
            return r.length;
        });
        attempt("setTextFormat 0 on empty", function() {
            r.setTextFormat(bold, 0);
            return r.length;
        });
        out("getTextFormat on empty " + fmt(r.getTextFormat()));
        r.text = "abcdefgh";
        for (range in [[-1, -1], [3, -1], [-1, 2], [5, 3], [-2, -1], [0, 9], [8, -1], [7, 8]]) {
            var f = new TextFormat();
            f.italic = true;
            attempt("setTextFormat " + range.join(","), function() {
                r.setTextFormat(f, range[0], range[1]);
                var marks = "";
                for (i in 0...r.length) marks += r.getTextFormat(i, i + 1).italic ? "i" : "-";
                var clear = new TextFormat();
                clear.italic = false;
                r.setTextFormat(clear);
                return marks;
            });
        }
        r.setTextFormat(bold, 2, 4);
        out("getTextFormat 0,8 bold " + r.getTextFormat(0, 8).bold + " 2,4 bold " + r.getTextFormat(2, 4).bold
            + " 5,3 " + fmt(r.getTextFormat(5, 3)));
        attempt("getTextFormat -2", function() return r.getTextFormat(-2));
        var runs = r.getTextRuns();
        var parts = [];
        for (run in runs) parts.push(run.beginIndex + "-" + run.endIndex + (run.textFormat.bold ? "b" : ""));
        out("runs " + parts.join(" "));
        var red = new TextFormat();
        red.color = 0xFF0000;
        r.defaultTextFormat = red;
        r.appendText("ij");
        out("appended keeps default " + StringTools.hex(r.getTextFormat(8, 10).color) + " before "
            + r.getTextFormat(7, 8).color);
        r.textColor = 0x00FF00;
        out("textColor " + StringTools.hex(r.textColor) + " whole text " + StringTools.hex(r.getTextFormat().color));
        var copy = r.defaultTextFormat;
        copy.size = 99;
        out("defaultTextFormat is a copy " + r.defaultTextFormat.size);

        // Lines and paragraphs in DejaVu Sans, embedded.
        var dv = new TextFormat();
        dv.font = "DejaVu Sans";
        dv.size = 20;
        var l = new TextField();
        l.embedFonts = true;
        l.defaultTextFormat = dv;
        l.width = 300;
        l.height = 70;
        l.multiline = true;
        l.text = "first line\rsecond\rthird one\rfour";
        out("lines " + l.numLines + " maxScrollV " + l.maxScrollV + " bottomScrollV " + l.bottomScrollV
            + " textWidth " + l.textWidth + " textHeight " + l.textHeight);
        for (i in 0...l.numLines) {
            var m = l.getLineMetrics(i);
            out("line " + i + " '" + StringTools.replace(l.getLineText(i), "\r", "\\r") + "' offset " + l.getLineOffset(i) + " length "
                + l.getLineLength(i) + " x " + m.x + " w " + m.width + " h " + m.height + " a " + m.ascent + " d "
                + m.descent + " leading " + m.leading);
        }
        attempt("getLineMetrics numLines", function() return l.getLineMetrics(l.numLines));
        attempt("getLineMetrics -1", function() return l.getLineMetrics(-1));
        attempt("getLineText -1", function() return l.getLineText(-1));
        out("lineOfChar 0 " + l.getLineIndexOfChar(0) + " 11 " + l.getLineIndexOfChar(11) + " length "
            + l.getLineIndexOfChar(l.length) + " -1 " + l.getLineIndexOfChar(-1));
        var b0 = l.getCharBoundaries(0);
        var b1 = l.getCharBoundaries(1);
        out("char 0 " + rect(b0) + " char 1 " + rect(b1));
        out("charAtPoint " + l.getCharIndexAtPoint(1, 10) + " " + l.getCharIndexAtPoint(b1.x + 1, b1.y + 2) + " "
            + l.getCharIndexAtPoint(500, 10) + " lineAtPoint " + l.getLineIndexAtPoint(5, 30) + " "
            + l.getLineIndexAtPoint(5, 500));
        var scrolls = 0;
        l.addEventListener("scroll", function(_) scrolls++);
        l.scrollV = 2;
        out("scrolled 2: scrollV " + l.scrollV + " char 0 " + rect(l.getCharBoundaries(0)) + " char 11 "
            + rect(l.getCharBoundaries(11)));
        l.scrollV = 0;
        out("scrollV 0 reads " + l.scrollV);
        l.scrollV = 1000;
        out("scrollV 1000 reads " + l.scrollV + " of " + l.maxScrollV);
        l.scrollV = 3;
        out("scroll events " + scrolls);
        for (i in 0...4) l.appendText("\rmore " + i);
        out("after appends numLines " + l.numLines + " maxScrollV " + l.maxScrollV + " scrollV " + l.scrollV);
        var p = new TextField();
        p.text = "a\rb";
        out("paragraphs first 1 " + p.getFirstCharInParagraph(1) + " first 2 " + p.getFirstCharInParagraph(2)
            + " length 0 " + p.getParagraphLength(0) + " length 2 " + p.getParagraphLength(2) + " length 3 "
            + p.getParagraphLength(3) + " length 4 " + p.getParagraphLength(4));
        var w = new TextField();
        w.text = "a long line that goes past the edge of the field for sure";
        out("maxScrollH " + w.maxScrollH);
        w.scrollH = -30;
        out("scrollH -30 reads " + w.scrollH);
        w.wordWrap = true;
        w.scrollH = 50;
        out("wrapped maxScrollH " + w.maxScrollH + " scrollH " + w.scrollH);

        // textHeight of a field scaled 2:1: plain for embedded fonts, times
        // the axes' ratio for device fonts.
        var embedded = new TextField();
        embedded.embedFonts = true;
        embedded.defaultTextFormat = dv;
        embedded.text = "Hg";
        var device = new TextField();
        device.text = "Hg";
        var plainEmbedded = embedded.textHeight, plainDevice = device.textHeight;
        flash.Lib.current.addChild(embedded);
        flash.Lib.current.addChild(device);
        embedded.scaleX = 2;
        device.scaleX = 2;
        out("scaled textHeight embedded " + (embedded.textHeight == plainEmbedded) + " device "
            + (device.textHeight == Math.round(plainDevice * 0.5 * 20) / 20));

        // haxe's own trace writes into a TextField of its own.
        trace("through haxe");
        var tf:TextField = untyped flash.Boot.getTrace();
        out("haxe trace field '" + tf.text + "' autoSize " + tf.autoSize + " selectable " + tf.selectable + " font "
            + tf.defaultTextFormat.font + " on stage " + (tf.parent != null));

        // text += reads and writes back one string a line at a time; every
        // other change (appendText, replaceText, a format) is seen by the
        // next read, and a field with a formatted run is set whole.
        var g = new TextField();
        g.multiline = true;
        for (i in 0...300) g.text += "line " + i + "\r";
        var grown = g.length, grownLines = g.numLines, kept = g.text;
        g.appendText("tail");
        var appended = g.text;
        g.text += "!";
        g.replaceText(0, 4, "LINE");
        var replaced = g.text;
        var bold = new TextFormat();
        bold.bold = true;
        g.setTextFormat(bold, 0, 4);
        g.text += "?";
        out("grown " + grown + " numLines " + grownLines + " kept " + kept.length + " appended "
            + appended.substr(appended.length - 4) + " replaced " + replaced.substr(0, 6) + "/"
            + replaced.substr(replaced.length - 5) + " then " + g.text.substr(g.text.length - 3) + " bold "
            + g.getTextFormat(0, 4).bold + " length " + g.length);

        // htmlText += reads each page on from the last paragraph it gave; a
        // twin field is handed each page as a copy, which it reads whole.
        // Edits between the appends are seen by the next read.
        var pieces = ["<p>line <b>bold</b> end</p>", "bare text", "<br>after a break", "<li>item</li>",
            "<p>open <i>italic", "</i> closed</p>", "<font size='20'>big</font>", "&lt;x&gt; &amp;", ""];
        // So is a page the script keeps and extends itself, set after each
        // piece, against its twin handed a copy of it.
        var fields = [new TextField(), new TextField(), new TextField(), new TextField()];
        for (f in fields) {
            f.multiline = true;
            f.wordWrap = true;
        }
        var sameSteps = 0, sameKept = 0;
        var kept = "";
        for (i in 0...120) {
            var p = pieces[i % pieces.length];
            // htmlText += with the appended string kept: it stays what the
            // script made once the field has written on its page.
            var page = fields[0].htmlText;
            var held = page + p;
            fields[0].htmlText = held;
            var heldSame = held == (" " + page).substr(1) + p;
            fields[1].htmlText = (" " + fields[1].htmlText).substr(1) + p;
            kept += p;
            fields[2].htmlText = kept;
            fields[3].htmlText = (" " + kept).substr(1);
            if (i == 60) for (f in fields) f.appendText("appended");
            if (i == 80) for (f in fields) f.setTextFormat(bold, 0, 4);
            if (heldSame && fields[0].htmlText == fields[1].htmlText && fields[0].text == fields[1].text
                && fields[0].numLines == fields[1].numLines) sameSteps++;
            if (fields[2].htmlText == fields[3].htmlText && fields[2].text == fields[3].text
                && fields[2].numLines == fields[3].numLines) sameKept++;
        }
        out("htmlText grown alike at " + sameSteps + " of 120 steps, bold " + fields[0].getTextFormat(0, 4).bold
            + " lines past 100 " + (fields[0].numLines > 100) + "; a kept page alike at " + sameKept + " of 120");
    }
}
