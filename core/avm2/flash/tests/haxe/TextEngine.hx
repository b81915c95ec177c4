// The text engine: element and font formats with their value rules, content
// elements and groups (the two refusals that keep a group's tree finite),
// line creation over hard breaks, recreation, validity and releasing lines.
import flash.text.engine.*;

class TextEngine {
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

    static function elements(a:Array<ContentElement>):flash.Vector<ContentElement> {
        var v = new flash.Vector<ContentElement>();
        for (e in a) v.push(e);
        return v;
    }

    static function chain(b:TextBlock):String {
        var parts = [];
        var l = b.firstLine;
        while (l != null) {
            parts.push(l.textBlockBeginIndex + "+" + l.rawTextLength + ":" + l.validity);
            l = l.nextLine;
        }
        return "[" + parts.join(" ") + "]";
    }

    static function lines(text:String):String {
        var b = new TextBlock(new TextElement(text, new ElementFormat()));
        var parts = [];
        var l = b.createTextLine(null, 200);
        while (l != null) {
            parts.push(l.textBlockBeginIndex + "+" + l.rawTextLength);
            l = b.createTextLine(l, 200);
        }
        return parts.join(" ") + " " + b.textLineCreationResult;
    }

    static function main() {
        var f:Dynamic = new ElementFormat();
        out("format " + f.fontSize + " " + f.color + " " + f.alpha + " " + f.textRotation + " " + f.dominantBaseline
            + " " + f.alignmentBaseline + " " + f.kerning + " " + f.locale + " " + f.breakOpportunity + " "
            + f.digitCase + " " + f.digitWidth + " " + f.ligatureLevel + " " + f.typographicCase + " " + f.locked);
        var d:Dynamic = f.fontDescription;
        out("description " + d.fontName + " " + d.fontWeight + " " + d.fontPosture + " " + d.fontLookup + " "
            + d.renderingMode + " " + d.cffHinting);
        for (a in [2.0, -1.0, Math.NaN]) {
            f.alpha = a;
            out("alpha " + a + " reads " + f.alpha);
        }
        attempt("fontSize -1", function() return f.fontSize = -1);
        f.fontSize = 10000;
        f.fontSize = Math.NaN;
        out("fontSize NaN reads " + f.fontSize);
        attempt("dominantBaseline useDominantBaseline", function() return f.dominantBaseline = "useDominantBaseline");
        f.alignmentBaseline = "useDominantBaseline";
        out("alignmentBaseline " + f.alignmentBaseline);
        f.textRotation = "auto";
        out("format textRotation auto reads " + f.textRotation);
        f.color = 4278190080.0;
        out("color reads " + f.color + " " + (f.color > 0));
        attempt("fontWeight BOLD", function() return d.fontWeight = "BOLD");
        attempt("fontWeight null", function() return d.fontWeight = null);
        attempt("kerning Off", function() return f.kerning = "Off");
        attempt("locale null", function() return f.locale = null);
        f.locked = true;
        f.fontSize = 20;
        out("locked still changes " + f.fontSize);
        var c:Dynamic = f.clone();
        out("clone locked " + c.locked + " size " + c.fontSize + " same description "
            + (c.fontDescription == f.fontDescription) + " name " + c.fontDescription.fontName);
        var m = f.getFontMetrics();
        out("metrics emBox " + m.emBox.x + "," + m.emBox.y + " " + m.emBox.width + "x" + m.emBox.height + " underline " + m.underlineOffset + " lineGap " + m.lineGap);
        var t:Dynamic = new TabStop();
        attempt("TabStop position -0.5", function() return t.position = -0.5);
        t.position = Math.NaN;
        out("TabStop NaN reads " + t.position + " alignment " + t.alignment);
        attempt("new ContentElement", function() return new ContentElement());

        // Elements and groups.
        var a = new TextElement("ab", new ElementFormat());
        var b = new TextElement("cd", new ElementFormat());
        var g = new GroupElement(null);
        out("empty group count " + g.elementCount);
        attempt("getElementAt 0", function() return g.getElementAt(0));
        out("replace 0,0 null " + g.replaceElements(0, 0, null));
        var removed = g.replaceElements(0, 0, elements([a, b]));
        out("replace 0,0 two: removed " + removed.length + " count " + g.elementCount + " text " + g.text);
        var five = new GroupElement(elements([new TextElement("1"), new TextElement("2"), new TextElement("3"),
            new TextElement("4"), new TextElement("5")]));
        var taken = five.replaceElements(1, 3, null);
        out("replace 1,3 null: took " + taken[0].text + taken[1].text + " left " + five.text);
        attempt("replace 0,6 null", function() return five.replaceElements(0, 6, null));
        attempt("replace 2,1 null", function() return five.replaceElements(2, 1, null).length);
        out("after 2,1 " + five.text);
        attempt("setElements with null", function() {
            g.setElements(elements([a, null]));
            return g.elementCount;
        });
        attempt("setElements with itself", function() {
            g.setElements(elements([g]));
            return g.elementCount;
        });
        var inner = new GroupElement(elements([new TextElement("x")]));
        var outer = new GroupElement(elements([inner]));
        attempt("group holding its holder", function() {
            inner.replaceElements(1, 1, elements([outer]));
            return inner.elementCount;
        });
        out("groups unchanged " + g.elementCount + " " + inner.elementCount + " text " + outer.text);
        var gr = new GraphicElement();
        out("graphic text '" + gr.text + "' text element null text " + new TextElement().text);
        // A group's text folds its children's: a missing text ends an empty fold as null.
        out("group texts " + new GroupElement(elements([new TextElement("a"), new TextElement(), new TextElement("b")])).text
            + " " + new GroupElement(elements([])).text + " '" + new GroupElement(elements([new GraphicElement()])).text
            + "' " + new GroupElement(elements([new TextElement(""), new TextElement()])).text + " "
            + new GroupElement(elements([new GroupElement(elements([])), new TextElement("c")])).text);

        // Lines.
        out("lines ab " + lines("ab"));
        out("lines CR " + lines("one\rtwo"));
        out("lines LF " + lines("one\ntwo"));
        out("lines CRLF " + lines("one\r\ntwo"));
        out("lines LS " + lines("one\u2028two"));
        out("lines PS " + lines("one\u2029two\r"));
        out("lines empty " + lines(""));
        var block = new TextBlock();
        out("no content " + block.createTextLine() + " result " + block.textLineCreationResult);
        block.content = new TextElement("a\rb\rc\rd", new ElementFormat());
        var l1 = block.createTextLine(null, 100);
        var l2 = block.createTextLine(l1, 100);
        var l3 = block.createTextLine(l2, 100);
        var l4 = block.createTextLine(l3, 100);
        out("chain " + chain(block) + " last " + (block.lastLine == l4) + " numbers "
            + (l2.previousLine == l1) + " width " + l1.specifiedWidth + " block " + (l1.textBlock == block));
        attempt("createTextLine width -1", function() return block.createTextLine(l4, -1));
        attempt("createTextLine width 1000001", function() return block.createTextLine(l4, 1000001));
        l4.validity = "invalid";
        out("l4 invalid reads " + l4.validity);
        attempt("l4 back to valid", function() return l4.validity = "valid");
        attempt("createTextLine after an invalid line", function() return block.createTextLine(l4));
        attempt("l1 possiblyInvalid", function() return l1.validity = "possiblyInvalid");
        l1.validity = "fresh";
        l1.validity = "other";
        out("l1 other reads " + l1.validity);
        block.releaseLines(l3, l2);
        out("released l3..l2 swapped " + chain(block) + " l2 " + l2.validity + " block " + l2.textBlock);
        var elsewhere = new TextBlock(new TextElement("zz", new ElementFormat())).createTextLine();
        attempt("release a line of another block", function() {
            block.releaseLines(elsewhere, elsewhere);
            return chain(block);
        });
        attempt("release null", function() {
            block.releaseLines(null, l1);
            return chain(block);
        });
        var again = block.recreateTextLine(l3, null, 50);
        out("recreated " + (again == l3) + " " + chain(block) + " width " + again.specifiedWidth);
        attempt("recreate with null", function() return block.recreateTextLine(null));
        block.content = new TextElement("new", new ElementFormat());
        out("content replaced " + chain(block) + " first kept " + (block.firstLine == again));
        var st = new TextBlock(new TextElement("s", new ElementFormat())).createTextLine();
        st.validity = "static";
        out("static block " + st.textBlock);
        st.validity = "static";
        attempt("static to valid", function() return st.validity = "valid");
        var nullFormat = new TextBlock(new TextElement("q"));
        out("null format line " + nullFormat.createTextLine() + " result " + nullFormat.textLineCreationResult);
        attempt("lineRotation auto", function() { var bd:Dynamic = block; return bd.lineRotation = "auto"; });
        attempt("baselineZero useDominantBaseline", function() { var bd:Dynamic = block; return bd.baselineZero = "useDominantBaseline"; });
        var stops = new flash.Vector<TabStop>();
        stops.push(new TabStop());
        block.tabStops = stops;
        stops.push(new TabStop());
        out("tabStops copy " + block.tabStops.length + " fresh " + (block.tabStops != block.tabStops) + " same stop "
            + (block.tabStops[0] == stops[0]));
        out("recreate null content " + new TextBlock().recreateTextLine(l1));
        var tabbed = new TextBlock(new TextElement("a\tb", new ElementFormat())).createTextLine();
        out("hasTabs " + tabbed.hasTabs + " " + l1.hasTabs);
    }
}
