// Run inside a movie built around it (text_bindings_test.cpp): the static
// texts the timeline placed, and the fonts the movie lists.
import flash.text.Font;
import flash.text.StaticText;

class StaticTexts {
    static function main() {
        var root = flash.Lib.current;
        for (i in 0...root.numChildren) {
            var child = root.getChildAt(i);
            if (Std.isOfType(child, StaticText)) {
                var t:StaticText = cast child;
                flash.Lib.trace("static text " + i + " " + t.text);
            } else {
                flash.Lib.trace("child " + i + " is " + untyped __global__["flash.utils.getQualifiedClassName"](child));
            }
        }
        var names = [];
        for (f in Font.enumerateFonts()) names.push(f.fontName);
        flash.Lib.trace("fonts " + names.join(", "));
    }
}
