// Reading, assigning, inserting, descendants and list targets on XML values;
// rhino's E4X running e4x.js prints the same lines.
import flash.xml.XML;
import flash.xml.XMLList;

class E4x {
    static function s(v:Dynamic):String {
        return v.toString();
    }

    static function main() {
        var x = new XML("<order id='7'><item sku='a1'>pen</item><item sku='b2'>ink</item><note>old</note></order>");
        var d:Dynamic = x;
        Out.line(s(x.children().length()));
        Out.line(s(d.item.length()));
        Out.line(s(d.item[1]));
        Out.line(s(x.attribute("id")));
        Out.line(s(d.item[0].attribute("sku")));
        Out.line(s(x.elements("item").length()));
        Out.line(x.descendants("item").toXMLString());
        Out.line(s(x.attributes().length()));
        Out.line(s(d.item[1].childIndex()));
        Out.line(s(d.item[0].name()));
        Out.line(s(d.item[0].nodeKind()));
        Out.line(s(x.hasComplexContent()) + " " + s(d.note.hasSimpleContent()));
        Out.line(s(d.nothing.length()));
        // Assigning through names, indices and attribute names.
        d.item[0] = "pencil";
        d.note = "new";
        d.extra = "made";
        Reflect.setField(d, "@id", "8");
        Reflect.setField(d.item[1], "@sku", "c3");
        Out.line(x.toXMLString());
        // Inserting.
        x.appendChild(new XML("<total>3</total>"));
        x.prependChild(new XML("<head/>"));
        x.insertChildAfter(d.total[0], "a < b");
        Out.line(s(x.children().length()));
        Out.line(s(d.head.parent().attribute("id")));
        Out.line(x.toXMLString());
        // A list read from an element that has no such child creates it.
        var y = new XML("<r><a/></r>");
        var dy:Dynamic = y;
        dy.missing[0] = "here";
        dy.b[1] = "second";
        Out.line(y.toXMLString());
        // Lists.
        var l = new XMLList("<a>1</a><a>2</a><b>3</b>");
        Out.line(s(l.length()));
        Out.line(l.toXMLString());
        Out.line(s(l.text()));
        var dl:Dynamic = l;
        Out.line(s(dl[2]));
        Out.line(s(new XMLList("<c><d>4</d></c><c><d>5</d></c>").descendants("d")));
        // Deleting.
        untyped __delete__(d, "item");
        Out.line(x.toXMLString());
        untyped __delete__(d, "@id");
        Out.line(s(x.attributes().length()));
        // Copies are not the tree.
        var c = x.copy();
        c.appendChild("<more/>");
        Out.line(s(c.children().length()) + " " + s(x.children().length()));
        // Settings.
        XML.prettyPrinting = false;
        Out.line(x.toXMLString());
        XML.prettyPrinting = true;
        XML.prettyIndent = 4;
        Out.line(new XML("<p><q>1</q></p>").toXMLString());
        XML.prettyIndent = 2;
        XML.ignoreWhitespace = false;
        Out.line(s(new XML("<p> <q/> </p>").children().length()));
        XML.ignoreWhitespace = true;
        Out.line(s(new XML("<p> <q/> </p>").children().length()));
        // Text values and namespaces.
        var t = new XML("<t>a &amp; b</t>");
        Out.line(s(t) + "|" + t.toXMLString());
        var n = new XML("<n:root xmlns:n='urn:x'><n:leaf>v</n:leaf></n:root>");
        Out.line(n.toXMLString());
        Out.line(s(n.children()[0].localName()));
        // Equality.
        var e1:Dynamic = new XML("<a k='1'><b>x</b></a>");
        var e2:Dynamic = new XML("<a k='1'><b>x</b></a>");
        var e3:Dynamic = new XML("<a k='2'><b>x</b></a>");
        Out.line(s(e1 == e2) + " " + s(e1 == e3) + " " + s(e1.b == "x") + " " + s(e1.b == e2.b));
        var joined:Dynamic = e1 + e3;
        Out.line(s(joined.length()) + " " + s(joined[1].attribute("k")));
        var parseError = "none";
        try {
            new XML("<a><b></a>");
        } catch (e:Dynamic) {
            parseError = "thrown";
        }
        Out.line(parseError);
    }
}
