package {
import flash.display.Sprite;

// toString of XML with element children writes what toXMLString writes, under
// the settings in force: prettyPrinting off keeps it on one line, whether set
// alone or after setSettings.
public class XmlPrinting extends Sprite {
    public function XmlPrinting() {
        const x:XML = <root name="foo"><baz name="baz1"/><baz name="baz2"/></root>;
        XML.prettyPrinting = false;
        const o:Object = x;
        trace("off " + lines(x.toString()) + " | " + lines(o.toString()) + " | " + lines(String(x)));
        XML.setSettings(XML.defaultSettings());
        XML.prettyPrinting = false;
        trace("after setSettings " + lines(x.toString()));
        XML.setSettings(XML.defaultSettings());
        XML.prettyIndent = 1;
        trace("indent 1 " + lines(x.toString()));
        XML.setSettings(XML.defaultSettings());
        trace("simple " + <a>text</a>.toString() + " list " + x.baz.@name.toString() + " any namespace " +
              x.*::baz.length());
    }

    private static function lines(s:String):String {
        return s.split("\n").join("/");
    }
}
}
