// Notification functions on XML nodes: which changes call them, in which
// order up the tree, with which arguments; a throwing function does not stop
// the change or the walk. The expected lines are in the test.
import flash.xml.XML;

class E4xNotify {
    static function name(v:Dynamic):String {
        return v == null ? "null" : Std.string(v.name());
    }

    static function listener(tag:String):Dynamic {
        return function(current:Dynamic, command:Dynamic, target:Dynamic, value:Dynamic, detail:Dynamic) {
            Out.line(tag + " " + command + " current=" + name(current) + " target=" + name(target) + " value=" + value
                + " detail=" + detail);
        };
    }

    static function main() {
        var x = new XML("<root><a><b k='1'/></a></root>");
        var d:Dynamic = x;
        Out.line("none: " + Std.string(d.notification() == null));
        var onRoot = listener("root");
        d.setNotification(onRoot);
        Out.line("stored: " + Std.string(d.notification() == onRoot));
        var a:Dynamic = d.a[0];
        var b:Dynamic = a.b[0];
        Reflect.setField(b, "@k", "2");
        Reflect.setField(b, "@n", "new");
        // The changed node's own function runs first, then the ancestors'.
        b.setNotification(listener("b"));
        Reflect.setField(b, "@k", "3");
        // A throwing function: the change is made and the walk goes on.
        a.setNotification(function(c:Dynamic, cmd:Dynamic, t:Dynamic, v:Dynamic, det:Dynamic) {
            Out.line("a throws");
            throw "boom";
        });
        Reflect.setField(b, "@k", "4");
        Out.line("k=" + Std.string(b.attribute("k")));
        // Element assignment sends nothing; an appended element "nodeAdded".
        Reflect.setField(b, "c", "text");
        x.appendChild(new XML("<z/>"));
        // A copy has no function; clearing removes it.
        Out.line("copy: " + Std.string(b.copy().notification() == null));
        b.setNotification(null);
        a.setNotification(null);
        Reflect.setField(b, "@k", "5");
        // Renaming sends "nameSet" with the name as given and the old local
        // name as detail, for a new local name and for a whole new name.
        var z:Dynamic = d.z[0];
        z.setLocalName("y");
        z.setName("w");
        Out.line(x.toXMLString());
    }
}
