// The XMLList methods: construction, list-wide queries, the parent of
// shared and mixed items, normalisation and the one-item forwarding methods.
import flash.xml.XML;
import flash.xml.XMLList;
class E4xLists {
    static function attempt(label:String, f:Void->Dynamic) {
        var out:String;
        try { out = Std.string(f()); } catch (e:flash.errors.Error) { out = "error " + Std.string(e.errorID) + " " + e.message; }
        Out.line(label + ": " + StringTools.replace(out, "\n", "|"));
    }
    static function main() {
        var x:Dynamic = new XML('<r><a k="1"><b/>t</a><a k="2"><c/></a></r>');
        var l:Dynamic = x.a;
        attempt("same object", function() { var y = new XML("<y/>"); var yl:Dynamic = new XMLList(y); yl[0].appendChild(new XML("<z/>")); return y.toXMLString(); });
        attempt("from undefined", function() return new XMLList(untyped __global__["undefined"]).length());
        attempt("from null", function() return new XMLList(null).length());
        attempt("empty", function() { var e:Dynamic = new XMLList(); return e.length() + " " + e.hasSimpleContent() + " " + e.hasComplexContent() + " " + Std.string(untyped __typeof__(e.parent())); });
        attempt("parent shared", function() return l.parent().localName());
        attempt("parent mixed", function() { var m:Dynamic = l.copy(); m[2] = new XML("<q/>"); return untyped __typeof__(x.descendants("*").parent()); });
        attempt("child null", function() return l.child(null));
        attempt("attribute undefined", function() return l.attribute(untyped __global__["undefined"]));
        attempt("elements null", function() return l.elements(null));
        attempt("nodeKind two", function() return l.nodeKind());
        attempt("nodeKind one", function() return new XMLList("<a/>").nodeKind());
        attempt("child", function() return l.child("b").length() + " " + l.child(0).length());
        attempt("attribute", function() return l.attribute("k").toXMLString());
        attempt("attributes", function() return l.attributes().length());
        attempt("text", function() return l.text().toXMLString());
        attempt("elements", function() return l.elements().length());
        attempt("descendants", function() return l.descendants().length());
        attempt("contains", function() return l.contains(new XML('<a k="2"><c/></a>')) + " " + l.contains("x"));
        attempt("copy", function() return l.copy().length() + " " + Std.string(untyped __typeof__(l.copy()[0].parent())));
        attempt("hasComplex", function() return l.hasComplexContent() + " " + l.hasSimpleContent());
        attempt("normalize", function() { var n = new XMLList(); var nd:Dynamic = n; nd[0] = "a"; nd[1] = "b"; nd[2] = ""; n.normalize(); return n.length() + " " + n.toString(); });
        XML.ignoreComments = false;
        attempt("toString text and comment", function() return new XMLList("t<!--c-->").toString());
        XML.ignoreComments = true;
        attempt("toXMLString", function() return l.toXMLString());
        attempt("namespace none", function() return new XMLList('<p:a xmlns:p="urn:p"/>').namespace().uri);
        attempt("namespace prefix", function() return new XMLList('<p:a xmlns:p="urn:p"/>').namespace("p").uri);
        attempt("length", function() return l.length());
    }
}
