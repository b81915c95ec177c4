package {
import flash.display.Sprite;

// A QName's and a Namespace's toString and valueOf are the AS3 methods the
// compiler binds on typed receivers, and the prototype's on untyped ones.
public class NameStrings extends Sprite {
    public function NameStrings() {
        const q:QName = new QName("http://example.org/a", "item");
        const n:Namespace = new Namespace("p", "http://example.org/n");
        trace("typed " + q.toString() + " " + (q.valueOf() === q) + " " + n.toString() + " " + n.valueOf());
        const anyQ:Object = q, anyN:Object = n;
        trace("untyped " + anyQ.toString() + " " + (anyQ.valueOf() === q) + " " + anyN.toString() + " " + anyN.valueOf());
        trace("json " + JSON.stringify({k: 1}, function(key:*, value:*):* {
            return key is String && key.length ? new QName("u", key).toString() : value;
        }));
        trace("undefined namespace " + new QName(undefined, new QName("test", "something")) + " " +
              new QName(undefined, "*").uri + " " + new QName(undefined, "z").uri.length);
        trace("default namespace " + inDefaultNamespace() + " after " + new QName("x").uri.length);
        try {
            QName.prototype.toString.call(5);
        } catch (e:TypeError) {
            trace("other receiver " + e.errorID);
        }
    }

    // A QName made without a namespace takes the default xml namespace.
    private static function inDefaultNamespace():String {
        default xml namespace = "foo";
        return new QName("x").toString() + " " + new QName().uri + " " + new QName("*").uri + " " +
               new QName("http://b", "y").uri + " " + new QName(undefined, "w");
    }
}
}
