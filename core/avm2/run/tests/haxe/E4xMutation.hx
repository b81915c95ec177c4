// The XML mutation methods: insertion beside a child or at the ends, replace
// by name, position and the any name, setChildren, and namespace changes.
// (haxe prints an undefined result as null.)
import flash.xml.XML;
import flash.xml.XMLList;
class E4xMutation {
    static function attempt(label:String, f:Void->Dynamic) {
        var out:String;
        try { out = Std.string(f()); } catch (e:flash.errors.Error) { out = "error " + Std.string(e.errorID); }
        Out.line(label + ": " + StringTools.replace(out, "\n", ""));
    }
    static function main() {
        attempt("after null", function() { var x = new XML("<a><b/></a>"); x.insertChildAfter(null, new XML("<z/>")); return x.toXMLString(); });
        attempt("before null", function() { var x = new XML("<a><b/></a>"); x.insertChildBefore(null, new XML("<z/>")); return x.toXMLString(); });
        attempt("after list of one", function() { var x:Dynamic = new XML("<a><b/><c/></a>"); x.insertChildAfter(x.b, new XML("<z/>")); return x.toXMLString(); });
        attempt("before list of one", function() { var x:Dynamic = new XML("<a><b/><c/></a>"); x.insertChildBefore(x.c, new XML("<z/>")); return x.toXMLString(); });
        attempt("after list of two", function() { var x:Dynamic = new XML("<a><b/><b/></a>"); return x.insertChildAfter(x.b, new XML("<z/>")); });
        attempt("after a string", function() { var x:Dynamic = new XML("<a><b/></a>"); return x.insertChildAfter("b", new XML("<z/>")); });
        attempt("after on text", function() { var x:Dynamic = new XML("<a>t</a>"); return x.text()[0].insertChildAfter(null, new XML("<z/>")); });
        attempt("replace copies", function() { var x:Dynamic = new XML("<a><b/></a>"); var v = new XML("<v/>"); var w:Dynamic = new XML("<w/>"); w.appendChild(v); x.replace("b", v); return x.toXMLString() + " " + w.toXMLString(); });
        attempt("replace nothing", function() { var x:Dynamic = new XML("<a><b/></a>"); x.replace("q", "s"); return x.toXMLString(); });
        attempt("replace index", function() { var x:Dynamic = new XML("<a><b/><c/></a>"); x.replace(1, "s"); return x.toXMLString(); });
        attempt("replace star", function() { var x:Dynamic = new XML("<a><b/><c/></a>"); x.replace("*", new XML("<s/>")); return x.toXMLString(); });
        attempt("setChildren", function() { var x:Dynamic = new XML("<a><b/><c/></a>"); x.setChildren(new XML("<s/>")); return x.toXMLString(); });
        attempt("removeNamespace used", function() { var x:Dynamic = new XML('<p:a xmlns:p="urn:p"/>'); x.removeNamespace(new flash.utils.Namespace("p", "urn:p")); return x.toXMLString(); });
        attempt("removeNamespace unused", function() { var x:Dynamic = new XML('<a xmlns:p="urn:p" xmlns:q="urn:p"><b xmlns:p="urn:p"/></a>'); x.removeNamespace("urn:p"); return x.toXMLString(); });
        attempt("addNamespace", function() { var x:Dynamic = new XML('<a/>'); x.addNamespace(new flash.utils.Namespace("p", "urn:p")); return x.toXMLString(); });
        attempt("setNamespace", function() { var x:Dynamic = new XML('<a/>'); x.setNamespace(new flash.utils.Namespace("p", "urn:p")); return x.toXMLString(); });
        attempt("setLocalName text", function() { var x:Dynamic = new XML('<a>t</a>'); x.text()[0].setLocalName("q"); return x.text()[0].localName(); });
        attempt("setName attr", function() { var x:Dynamic = new XML('<a b="1"/>'); x.attribute("b")[0].setName("c"); return x.toXMLString(); });
        attempt("prepend", function() { var x:Dynamic = new XML('<a><b/></a>'); x.prependChild(new XML("<z/>")); return x.toXMLString(); });
        attempt("append string", function() { var x:Dynamic = new XML('<a><b/></a>'); x.appendChild("s"); return x.toXMLString(); });
    }
}
