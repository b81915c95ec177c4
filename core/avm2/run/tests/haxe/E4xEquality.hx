// XML and XMLList ==, normalisation, delete and method calls that fall
// through to the text of simple content.
import flash.xml.XML;
import flash.xml.XMLList;

class E4xEquality {
    static function eq(label:String, a:Dynamic, b:Dynamic) {
        Out.line(label + ": " + Std.string(a == b));
    }

    static function attempt(label:String, f:Void->Dynamic) {
        var out:String;
        try {
            out = Std.string(f());
        } catch (e:flash.errors.Error) {
            out = "error " + Std.string(e.errorID);
        }
        Out.line(label + ": " + out);
    }

    static function del(o:Dynamic, name:String):Bool {
        return untyped __delete__(o, name);
    }

    static function main() {
        eq("attribute order", new XML('<a x="1" y="2"/>'), new XML('<a y="2" x="1"/>'));
        eq("attribute value", new XML('<a x="1"/>'), new XML('<a x="2"/>'));
        eq("simple elements of other names", new XML("<a>x</a>"), new XML("<b>x</b>"));
        eq("text and CDATA children", new XML("<p>t</p>"), new XML("<p><![CDATA[t]]></p>"));
        var r:Dynamic = new XML('<r a="v">v</r>');
        eq("attribute and text", r.attribute("a")[0], r.text()[0]);
        eq("attribute and simple element", r.attribute("a")[0], r);
        eq("prefixes differ", new XML('<p:a xmlns:p="urn:u"/>'), new XML('<q:a xmlns:q="urn:u"/>'));
        eq("uris differ", new XML('<p:a xmlns:p="urn:u"/>'), new XML('<p:a xmlns:p="urn:v"/>'));
        eq("simple content and a number", new XML("<n>5</n>"), 5);
        eq("complex content and a number", new XML("<n><m>5</m></n>"), 5);
        var c = new XML("<n><m/></n>");
        eq("complex content and its markup", c, c.toXMLString());
        eq("complex content and itself", c, c);
        var l:Dynamic = new XML("<l><i>1</i><i>2</i></l>");
        eq("empty list and undefined", l.nothing, untyped __global__["undefined"]);
        eq("one-item list and its item", l.i[0], new XMLList(l.i[0]));
        eq("two-item list and one item", l.i, l.i[0]);
        eq("lists item by item", l.i, new XML("<l><i>1</i><i>2</i></l>").child("i"));

        var t = new XML("<e>a<![CDATA[c]]></e>");
        t.insertChildAfter(t.children()[0], "b");
        t.appendChild(" \t");
        Out.line("before normalize: " + t.children().length());
        t.normalize();
        Out.line("after normalize: " + t.children().length() + " " + t.toXMLString());
        var w = new XML("<e><f/></e>");
        w.insertChildAfter(w.children()[0], " \t\n");
        w.normalize();
        Out.line("whitespace text removed: " + w.children().length());
        XML.ignoreComments = false;
        var k = new XML("<e>a<!--c-->b</e>");
        k.normalize();
        Out.line("comment keeps texts apart: " + k.children().length());
        XML.ignoreComments = true;

        XML.ignoreProcessingInstructions = false;
        var d:Dynamic = new XML("<r><b/>t<?b x?><b/><c/></r>");
        XML.ignoreProcessingInstructions = true;
        Out.line("delete 0: " + del(d, "0") + " " + d.children().length());
        Out.line("delete +1: " + del(d, "+1") + " " + d.children().length());
        Out.line("delete b: " + del(d, "b") + " " + d.children().length() + " " + d.children()[1].nodeKind());
        var a:Dynamic = new XML('<r x="1" y="2"/>');
        Out.line("delete attribute: " + del(a.attributes(), "0") + " " + a.toXMLString());
        var p:Dynamic = new XML("<p><i/><j/><k/></p>");
        var list:Dynamic = p.children();
        Out.line("delete index 5: " + del(list, "5") + " " + list.length() + " " + p.children().length());
        Out.line("delete index 01: " + del(list, "01") + " " + list.length() + " " + p.toXMLString().split("\n").join(""));
        var all:Dynamic = new XML("<p>text<i/><j/></p>");
        Out.line("delete i: " + del(all, "i") + " " + all.children().length());
        Out.line("delete any: " + del(all, "*") + " " + all.children().length());

        var s:Dynamic = new XML("<a>hi</a>");
        attempt("String method on simple element", function() return s.toUpperCase());
        attempt("String method on a text list", function() return s.text().toUpperCase());
        attempt("String method on a text node", function() return s.text()[0].charAt(1));
        var x:Dynamic = new XML("<a><toUpperCase/></a>");
        attempt("String method shadowed by a child", function() return x.toUpperCase());
        var y:Dynamic = new XML("<a><b/></a>");
        attempt("String method on complex content", function() return y.toUpperCase());

        var proto:Dynamic = untyped XML.prototype;
        var q = new XML("<q><b>1</b><b>2</b></q>");
        attempt("prototype child", function() return proto.child.call(q, "b").length());
        attempt("prototype child on a non-XML", function() return proto.child.call({}, "b"));
        attempt("prototype toJSON", function() return proto.toJSON("k"));
        attempt("prototype methods are not enumerable", function() return proto.propertyIsEnumerable("child"));
        var json:Dynamic = untyped __global__["JSON"];
        attempt("JSON of XML", function() return json.stringify(q));

        attempt("no argument", function() return new XML().nodeKind() + " [" + new XML().toXMLString() + "]");
        attempt("null", function() return new XML(null).nodeKind());
        attempt("two elements", function() return new XML("<a/><b/>").nodeKind());
        attempt("text beside an element", function() return new XML("x<a/>").nodeKind());
        XML.ignoreWhitespace = false;
        attempt("blank text around an element", function() return new XML("  <a/> \n").nodeKind());
        XML.ignoreWhitespace = true;
        XML.ignoreComments = false;
        attempt("comment beside an element", function() return new XML("<!--c--><a/>").nodeKind());
        attempt("comment alone", function() return new XML("<!--c-->").nodeKind());
        XML.ignoreComments = true;
        var two:Dynamic = new XML("<l><i/><i/></l>");
        attempt("list of two", function() return new XML(two.i).nodeKind());
        var one:XML = two.i[0];
        attempt("list of one copies", function() {
            var made = new XML(new XMLList(one));
            return Std.string(made.toXMLString() == one.toXMLString()) + " " + Std.string(made.parent() == null);
        });
        XML.setSettings({prettyIndent: 4});
        var st:Dynamic = XML.settings();
        Out.line("only prettyIndent: " + st.prettyIndent + " " + st.prettyPrinting + " " + st.ignoreComments);
        XML.prettyIndent = -1;
        Out.line("indent -1: " + XML.prettyIndent + " " + new XML("<a><b/></a>").toXMLString());
        XML.prettyIndent = 0;
        Out.line("indent 0: " + new XML("<a><b/></a>").toXMLString().split("\n").join("|"));
        XML.setSettings();
        st = XML.settings();
        Out.line("defaults: " + st.prettyIndent + " " + st.prettyPrinting + " " + st.ignoreWhitespace);

        var n:Dynamic = new XML('<r a="1"><b>t</b><![CDATA[c]]><c/></r>');
        attempt("child of undefined", function() return n.child(untyped __global__["undefined"]));
        attempt("child of null", function() return n.child(null));
        attempt("attribute of null", function() return n.attribute(null));
        attempt("child 1", function() return n.child(1).toXMLString());
        attempt("child +2", function() return n.child("+2").toXMLString());
        attempt("child 1.5", function() return n.child(1.5).length());
        attempt("child by QName", function() return n.child(new flash.utils.QName("", "c")).length());
        attempt("attribute by QName", function() return n.attribute(new flash.utils.QName("", "a")).toString());
    }
}
