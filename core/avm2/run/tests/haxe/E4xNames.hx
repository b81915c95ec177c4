// Namespace and QName getters: an absent prefix is undefined, an empty one a
// string; the any name and the any namespace.
import flash.utils.Namespace;
import flash.utils.QName;
class E4xNames {
    static function attempt(label:String, f:Void->Dynamic) {
        var out:String;
        try { out = Std.string(f()); } catch (e:flash.errors.Error) { out = "error " + Std.string(e.errorID) + " " + e.message; }
        Out.line(label + ": " + out);
    }
    static function main() {
        attempt("ns no prefix", function() { var n:Dynamic = new Namespace("urn:a"); return untyped __typeof__(n.prefix); });
        attempt("ns empty prefix", function() { var n:Dynamic = new Namespace("", ""); return "[" + n.prefix + "] " + untyped __typeof__(n.prefix); });
        attempt("ns prefix", function() { var n:Dynamic = new Namespace("p", "urn:a"); return n.prefix + " " + n.uri + " " + n.toString() + " " + n.valueOf(); });
        attempt("qname any local", function() { var q:Dynamic = new QName("urn:a", "*"); return q.localName + " " + q.uri + " " + q.toString(); });
        attempt("qname any ns", function() { var q:Dynamic = new QName(null, "x"); return Std.string(q.uri) + " " + untyped __typeof__(q.uri) + " " + q.toString(); });
        attempt("qname empty uri", function() { var q:Dynamic = new QName("", "x"); return "[" + q.uri + "] " + q.toString(); });
        attempt("lengths", function() { var n:Dynamic = Namespace; var q:Dynamic = QName; return n.length + " " + q.length; });
        attempt("qname from qname", function() { var q:Dynamic = new QName(new QName("u", "x")); return q.toString(); });
    }
}
