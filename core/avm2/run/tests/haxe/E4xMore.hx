// Names, namespaces, inserting beside children, replacing, normalising,
// comments, processing instructions, `contains`, the one-item list methods,
// Namespace and QName objects and the settings functions; rhino's E4X
// running e4x_more.js prints the same lines up to "--". The lines after it
// are where the behaviour built here differs from rhino's (the test holds
// both).
import flash.utils.Namespace;
import flash.utils.QName;
import flash.xml.XML;
import flash.xml.XMLList;

class E4xMore {
    static function s(v:Dynamic):String {
        return untyped __global__["String"](v);
    }

    static function eq(a:Dynamic, b:Dynamic):Bool {
        return a == b;
    }

    static function main() {
        XML.ignoreComments = false;
        XML.ignoreProcessingInstructions = false;
        var x = new XML("<a xmlns:p='urn:p' p:k='1'><p:b>t</p:b><!--c1--><?go fast?><c>u</c><!--c2--></a>");
        Out.line(s(x.comments().length()) + " " + x.comments()[1].toXMLString());
        Out.line(s(x.processingInstructions().length()) + " " + s(x.processingInstructions("go").length()) + " "
            + s(x.processingInstructions("no").length()));
        XML.ignoreComments = true;
        XML.ignoreProcessingInstructions = true;
        var b:Dynamic = x.children()[0].name();
        Out.line(s(x.name()) + " " + s(b) + " " + s(b.localName) + " " + s(b.uri));
        var dx:Dynamic = x;
        Out.line(s(x.namespace("p")) + " " + s(x.namespace("p").prefix) + " " + s(dx.namespace("zz")));
        Out.line(s(x.children()[0].namespace()) + " " + s(x.children()[0].namespace().prefix));
        var c = x.elements("c")[0];
        Out.line(s(x.inScopeNamespaces().length) + " " + s(x.inScopeNamespaces()[0].prefix) + " "
            + s(c.inScopeNamespaces().length));
        Out.line(s(x.namespaceDeclarations().length) + " " + s(c.namespaceDeclarations().length));
        var r0 = new XML("<r/>");
        var y = new XML("<r><a/><b/><c/></r>");
        y.insertChildAfter(y.elements("a")[0], new XML("<a2/>"));
        y.insertChildBefore(y.elements("c")[0], new XML("<b2/>"));
        y.insertChildAfter(null, new XML("<first/>"));
        y.insertChildBefore(null, new XML("<last/>"));
        Out.line(y.toXMLString());
        var notChild = y.insertChildAfter(new XML("<z/>"), new XML("<q/>"));
        Out.line(s(y.children().length()));
        var r = new XML("<r><i>1</i><j/><i>2</i><i>3</i></r>");
        r.replace("i", new XML("<k/>"));
        Out.line(r.toXMLString());
        r.replace(0, new XML("<first/>"));
        Out.line(r.toXMLString());
        r.replace("*", new XML("<all/>"));
        Out.line(r.toXMLString());
        var m = new XML("<m><a/>x</m>");
        m.elements("a")[0].setLocalName("renamed");
        m.setName("top");
        Out.line(m.toXMLString());
        var t = new XML("<t/>");
        t.setNamespace(new Namespace("q", "urn:q"));
        Out.line(t.toXMLString());
        t.addNamespace(new Namespace("w", "urn:w"));
        var withW = t.toXMLString();
        t.removeNamespace(new Namespace("w", "urn:w"));
        Out.line(t.toXMLString());
        var u = new XML("<u xmlns:v='urn:v'><v:in/><plain/></u>");
        u.removeNamespace(new Namespace("v", "urn:v"));
        Out.line(u.toXMLString());
        var nz = new XML("<n>a</n>");
        nz.appendChild("b");
        nz.appendChild("");
        Out.line(s(nz.children().length()));
        nz.normalize();
        Out.line(s(nz.children().length()) + " " + s(nz));
        var c1 = new XML("<a x='1' y='2'><b/></a>");
        Out.line(s(c1.contains(new XML("<a y='2' x='1'><b/></a>"))) + " " + s(c1.contains(new XML("<a x='1'><b/></a>")))
            + " " + s(c1.contains("<a/>")));
        var l = new XMLList("<a>1</a><b>2</b>");
        Out.line(s(l.contains(new XML("<b>2</b>"))) + " " + s(l.contains(new XML("<b>3</b>"))));
        var one = new XMLList("<only>1</only>");
        Out.line(s(one.name()) + " " + one.nodeKind() + " " + s(one.childIndex()));
        var many = "none";
        try {
            l.name();
        } catch (e:Dynamic) {
            many = "thrown";
        }
        Out.line(many);
        var q = new QName("urn:q", "n");
        Out.line(s(q) + " " + q.uri + " " + q.localName);
        var qa = new QName("*");
        Out.line(qa.localName + " " + s(qa.uri));
        Out.line(s(new QName(null, "a").uri) + " |" + s(new QName("a")));
        var ns = new Namespace("p", "urn:p");
        Out.line(s(ns) + " " + ns.prefix + " " + ns.uri);
        var ns1 = new Namespace("x");
        Out.line(s(ns1.prefix) + " " + ns1.uri);
        Out.line("[" + s(new Namespace("").prefix) + "]");
        var illegal = "none";
        try {
            new Namespace("p", "");
        } catch (e:Dynamic) {
            illegal = "thrown";
        }
        Out.line(illegal);
        var st:Dynamic = XML.settings();
        Out.line(s(st.ignoreComments) + " " + s(st.prettyIndent) + " " + s(st.prettyPrinting));
        XML.setSettings({prettyIndent: 4});
        Out.line(s(XML.prettyIndent) + " " + s(XML.ignoreWhitespace));
        XML.setSettings();
        Out.line(s(XML.prettyIndent));
        var ds:Dynamic = XML.defaultSettings();
        Out.line(s(ds.prettyIndent) + " " + s(ds.ignoreWhitespace));
        // Equality of names, the constructors' argument rules, names of
        // attributes, renaming into a namespace, the one-item list forms.
        Out.line(s(eq(new QName("urn:a", "x"), new QName("urn:a", "x"))) + " "
            + s(eq(new QName("urn:a", "x"), new QName("urn:b", "x"))) + " " + s(eq(new QName(null, "x"), new QName(null, "x")))
            + " " + s(eq(new QName(null, "x"), new QName("", "x"))));
        Out.line(s(eq(new Namespace("a", "urn:a"), new Namespace("b", "urn:a"))) + " "
            + s(eq(new Namespace("urn:a"), new Namespace("urn:b"))));
        Out.line("[" + s(new Namespace("", "").prefix) + "] " + s(new Namespace("p", "u").prefix));
        var qq = new QName("urn:a", "x");
        var called:Dynamic = untyped __global__["QName"](qq);
        Out.line(s(called == qq) + " " + s(eq(new QName(qq), qq)));
        Out.line(s(new Namespace(new QName("urn:z", "n")).uri) + " " + s(new Namespace(new QName("urn:z", "n")).prefix));
        Out.line(s(new QName(new Namespace("p", "urn:p"), "n")));
        var e = new XML("<e a='1'><f/>text</e>");
        var an:Dynamic = e.attribute("a").name();
        Out.line(s(an) + " " + s(an.localName));
        var at = new XML("<h k='v'/>");
        at.attribute("k").setNamespace(new Namespace("z", "urn:z"));
        var atText = at.toXMLString();
        XML.ignoreComments = false;
        XML.ignoreProcessingInstructions = false;
        var lc = new XMLList("<a><!--x--><?p q?></a><b><!--y--></b>");
        Out.line(s(lc.comments().length()) + " " + s(lc.processingInstructions().length()));
        XML.ignoreComments = true;
        XML.ignoreProcessingInstructions = true;
        var one = new XMLList("<k xmlns:r='urn:r'><r:c/></k>");
        Out.line(s(one.namespace("r")) + " " + s(one.namespace()) + "|" + s(one.inScopeNamespaces().length) + " "
            + s(one.namespaceDeclarations().length));
        one.appendChild(new XML("<d/>"));
        one.setChildren(new XML("<only/>"));
        Out.line(one.toXMLString());
        one.setName("kk");
        Out.line(s(one.localName()));
        var xn = new XML("<x xmlns:null='urn:null'/>");
        Out.line(s(xn.namespace(null)));
        var byQName:Dynamic = untyped dx[new QName("urn:p", "b")];
        Out.line(s(byQName.length()) + " " + s(byQName));
        var attrByQName:Dynamic = untyped dx[new QName("urn:p", "k")];
        Out.line(s(attrByQName.length()));
        // child by name, index and "*", valueOf, and the natives of lists of
        // several items.
        var ch = new XML("<a><b id='1'>x</b><c/><b id='2'><d>y</d></b>t</a>");
        var dch:Dynamic = ch;
        Out.line(s(ch.child("b").length()) + " " + ch.child(1).toXMLString() + " "
            + s(ch.child(9).length()) + " " + s(ch.child("none").length()) + " " + s(dch.valueOf() == ch));
        var bs = ch.child("b");
        var dbs:Dynamic = bs;
        Out.line(s(bs.attribute("id")) + " " + s(bs.attributes().length()) + " " + s(bs.child("d")) + " "
            + s(bs.children().length()) + " " + s(bs.elements().length()) + " " + s(bs.descendants("d").length()));
        Out.line(s(bs.hasComplexContent()) + " " + s(bs.hasSimpleContent()) + " " + s(ch.child("c").hasSimpleContent())
            + " " + s(new XMLList().hasSimpleContent()) + " " + s(bs.parent() == ch) + " " + s(dbs.valueOf() == bs));
        Out.line(bs.text().toXMLString() + "|" + s(bs) + "|" + bs.copy().toXMLString());
        var copied = bs.copy();
        copied[0].appendChild(new XML("<z/>"));
        var dcopied:Dynamic = copied;
        Out.line(s(bs[0].children().length()) + " " + s(copied[0].children().length()) + " " + s(dcopied.parent()));
        Out.line(s(ch.descendants().length()) + " " + s(ch.descendants("*").length()) + " " + s(ch.elements("*").length())
            + " " + s(ch.attributes().length()) + " " + s(ch.child("b")[1].childIndex()) + " " + s(ch.text()));
        var mixed = new XMLList("<p>1</p><q><r/></q>");
        var dmixed:Dynamic = mixed;
        Out.line(s(mixed.hasSimpleContent()) + " " + s(mixed.hasComplexContent()) + " " + s(mixed.text().length()) + " "
            + s(mixed.child("r").length()) + " " + s(dmixed.parent()) + " " + mixed.toString());
        // Where rhino differs.
        Out.line("--");
        Out.line(s(r0.inScopeNamespaces().length) + " [" + s(r0.inScopeNamespaces()[0].prefix) + "]");
        Out.line(s(notChild));
        var bad = "none";
        try {
            m.setLocalName("has space");
        } catch (e:Dynamic) {
            bad = "thrown";
        }
        Out.line(bad);
        Out.line(withW);
        var rn = new XML("<r><i/></r>");
        rn.replace("none", new XML("<n/>"));
        Out.line(rn.toXMLString());
        Out.line(s(new Namespace("1a", "u").prefix));
        var und = "none";
        try {
            new Namespace(untyped __global__["undefined"], "");
        } catch (e:Dynamic) {
            und = "thrown";
        }
        Out.line(und);
        Out.line(atText);
        Out.line(s(new QName(new QName("urn:y", "m"), "n")));
        e.setName(new QName("urn:n", "g"));
        Out.line(e.toXMLString());
        var tn:Dynamic = new XML("<w>text</w>").children()[0];
        Out.line(s(tn.namespace()));
        var p = new XML("<p>a<q/>b</p>");
        var tl = p.text();
        tl.normalize();
        Out.line(s(tl.length()) + " " + s(p.children().length()));
        var nl = new XML("<p><c>x<![CDATA[y]]></c><c> </c></p>").children();
        nl.normalize();
        Out.line(nl.toXMLString());
        Out.line(s(ch.child("*").length()));
        var ap = new XML("<a><k/></a>");
        ap.appendChild("s");
        Out.line(ap.toXMLString());
    }
}
