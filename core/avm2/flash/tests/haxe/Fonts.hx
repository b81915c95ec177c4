// Font: the fonts a movie lists (its embedded fonts with layout, the
// registered ones, by lower-cased name), registering fonts and its errors,
// and the members of a Font with and without a font.
import flash.text.Font;

@:font("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf") class SerifFont extends Font {}
@:font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf") class SansFont extends Font {}
@:font("/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf") class CondensedFont extends Font {}

class Fonts {
    static function out(s:String) flash.Lib.trace(s);

    static function list():String {
        var names = [];
        for (f in Font.enumerateFonts()) names.push(f.fontName + "/" + f.fontStyle + "/" + f.fontType
            + (Std.isOfType(f, SansFont) ? " (subclass)" : ""));
        return names.join(", ");
    }

    static function attempt(what:String, f:Void->Void) {
        try {
            f();
            out(what + " ok");
        } catch (e:flash.errors.Error) {
            out(what + " throws " + e.name + " " + e.errorID);
        }
    }

    static function main() {
        out("listed " + list());
        var sans = new SansFont();
        out("linked " + sans.fontName + " " + sans.fontStyle + " " + sans.fontType + " glyphs abc "
            + sans.hasGlyphs("abc") + " empty " + sans.hasGlyphs("") + " null " + sans.hasGlyphs(null) + " CJK "
            + sans.hasGlyphs("\u4e2d"));
        var plain = new Font();
        out("plain " + plain.fontName + " " + plain.fontStyle + " " + plain.fontType + " " + plain.hasGlyphs("a"));
        attempt("registerFont null", function() Font.registerFont(null));
        attempt("registerFont Fonts", function() Font.registerFont(Fonts));
        attempt("registerFont Font", function() Font.registerFont(Font));
        attempt("registerFont SansFont", function() Font.registerFont(SansFont));
        attempt("registerFont SansFont again", function() Font.registerFont(SansFont));
        out("after registering " + list());
        out("fresh objects " + (Font.enumerateFonts()[0] != Font.enumerateFonts()[0]));
        out("with device fonts " + Font.enumerateFonts(true).length);
    }
}
