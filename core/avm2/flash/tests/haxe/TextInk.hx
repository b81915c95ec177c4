// Glyphs of an embedded DejaVu Sans field drawn at a known place, with the
// boxes getCharBoundaries gives for them in stage pixels, so that the frame
// can be checked against them.
import flash.text.TextField;
import flash.text.TextFormat;

@:font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf") class InkFont extends flash.text.Font {}

class TextInk {
    static function main() {
        var f = new TextFormat();
        f.font = "DejaVu Sans";
        f.size = 40;
        f.letterSpacing = 6;
        var t = new TextField();
        t.embedFonts = true;
        t.defaultTextFormat = f;
        t.x = 20;
        t.y = 30;
        t.width = 360;
        t.height = 200;
        t.multiline = true;
        t.text = "AVWgjy|!\rqb#Q@";
        flash.Lib.current.addChild(t);
        for (i in 0...t.length) {
            var r = t.getCharBoundaries(i);
            if (r == null) flash.Lib.trace("box " + i + " none");
            else flash.Lib.trace("box " + i + " " + t.text.charAt(i) + " " + (t.x + r.x) + " " + (t.y + r.y) + " "
                + r.width + " " + r.height);
        }
    }
}
