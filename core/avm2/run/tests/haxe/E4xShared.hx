// A node appended to a second parent: before SWF 21 it stays under both, and
// putting its first parent under it must be refused (#1118) though its one
// parent link leads elsewhere; from SWF 21 it has left its first parent.
import flash.xml.XML;
class E4xShared {
    static function s(x:XML):String return x.toXMLString().split("\n").join("");
    static function main() {
        var a = new XML("<a/>");
        var p = new XML("<p/>");
        var q = new XML("<q/>");
        p.appendChild(a);
        Out.line("1 " + s(p) + " " + s(q));
        q.appendChild(a);
        Out.line("2 " + s(p) + " " + s(q) + " " + a.parent().localName());
        try { a.appendChild(p); Out.line("3 accepted"); } catch (e:flash.errors.Error) { Out.line("3 " + e.errorID); }
        Out.line("4 " + s(q));
        Out.line("5 " + s(p));
    }
}
