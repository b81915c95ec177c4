// XMLNode's static _escapeXML, and Multitouch's counts of the host's touch
// points (the test's host says how many).
import flash.ui.Multitouch;

class EscapesAndTouch {
    static function escape(s:String):String {
        return untyped __global__["flash.xml.XMLNode"]._escapeXML(s);
    }

    static function main() {
        for (s in ["plain", "a<b & 'c'", "\"q\" > p", "&lt;", "", null])
            flash.Lib.trace("escaped [" + s + "] [" + escape(s) + "]");
        flash.Lib.trace("touch points " + Multitouch.maxTouchPoints + " events " + Multitouch.supportsTouchEvents);
    }
}
