package {
import flash.display.Sprite;

// toString of XML with element children writes what toXMLString writes, under
// the settings in force: prettyPrinting off keeps it on one line, whether set
// alone or after setSettings. The settings statics answer both as compilers
// bind them (the builtin namespace) and as untyped code reaches them.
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
        XML.AS3::setSettings({prettyIndent: 3, ignoreComments: false});
        const cls:* = XML;
        const seen:Object = cls.settings();
        trace("settings " + XML.AS3::settings().prettyIndent + " " + seen.prettyIndent + " " + seen.ignoreComments +
              " " + seen.ignoreWhitespace);
        cls.setSettings();
        trace("untyped reset " + XML.prettyIndent + " " + XML.ignoreComments + " " +
              cls.defaultSettings().prettyPrinting + " " + XML.AS3::defaultSettings().prettyIndent);
        var names:Array = [];
        for (var k:String in cls) names.push(k);
        trace("class names " + names.length);
        trace("simple " + <a>text</a>.toString() + " list " + x.baz.@name.toString() + " any namespace " +
              x.*::baz.length());
    }

    private static function lines(s:String):String {
        return s.split("\n").join("/");
    }
}
}
