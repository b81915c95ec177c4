// Putting a node, or a list holding a node, under itself or one of its
// descendants raises #1118 and leaves the tree as it was; upward walks end.
import flash.xml.XML;
import flash.xml.XMLList;

class E4xCycle {
    static var root:XML;
    static var before:String;

    static function attempt(label:String, f:Void->Void) {
        var outcome = "accepted";
        try {
            f();
        } catch (e:flash.errors.Error) {
            outcome = Std.string(e.errorID) + " " + e.message;
        }
        var same = root.toXMLString() == before ? "unchanged" : "changed";
        Out.line(label + ": " + outcome + ", " + same);
    }

    static function main() {
        root = new XML("<a><b><c/></b><s/></a>");
        before = root.toXMLString();
        var d:Dynamic = root;
        var b:XML = d.b[0];
        var bd:Dynamic = b;
        var c:XML = bd.c[0];
        attempt("root under child", function() b.appendChild(root));
        attempt("list holding root under child", function() b.appendChild(new XMLList(root)));
        attempt("list holding root under grandchild", function() c.prependChild(new XMLList(root)));
        attempt("list holding parent and sibling", function() {
            var l = new XMLList(b);
            var ld:Dynamic = l;
            ld[1] = new XML("<x/>");
            c.appendChild(l);
        });
        attempt("list holding the target", function() b.appendChild(new XMLList(b)));
        attempt("root under itself", function() root.appendChild(root));
        attempt("list assigned over a child", function() {
            var cd:Dynamic = bd.c;
            cd[0] = new XMLList(root);
        });
        Out.line(Std.string(root.parent() == null) + " " + Std.string(c.parent().parent().parent() == null));
        var sibling = new XML("<t/>");
        b.appendChild(new XMLList(sibling));
        Out.line(root.toXMLString());
        // A text() list takes its target again from its last item: once that
        // item has left the element, a value put past the end joins the list
        // alone and the element is untouched.
        var x = new XML("<p>hi<q/></p>");
        var t:Dynamic = x.text();
        untyped __delete__(x.children(), 0);
        t[1] = "there";
        Out.line(x.toXMLString() + " " + t.length());
    }
}
