package {
import flash.display.Sprite;
// E4X as feed and configuration readers write it: children named like XML
// methods, filters on them, and a default xml namespace for Atom-like feeds.
public class E4xFeeds extends Sprite {
    public function E4xFeeds() {
        var x:XML = <item><name>apple</name><text>red</text><length>3</length><price>5</price></item>;
        trace("children name " + x.name + ", text " + x.text + ", length " + x.length + ", typeof " + typeof(x.name));
        var feed:XML = <feed><item><name>apple</name><price>5</price></item><item><name>pear</name><price>7</price></item></feed>;
        var picked:XMLList = feed.item.(name == "pear");
        trace("filter price " + picked.price + ", count " + picked.length() + ", list names " +
              feed.item.name.length());
        trace("methods localName " + x.name().localName + ", children " + x.children().length() + ", list length " +
              feed.item.length());
        namespaced();
        var plain:XML = <r><b>1</b></r>;
        trace("after return plain b " + plain.b.length());
        try {
            namespacedThrow();
        } catch (e:Error) {
            trace("after throw " + e.message + " plain b " + plain.b.length());
        }
    }

    private function namespacedThrow():void {
        default xml namespace = "urn:thrown";
        throw new Error("thrown");
    }

    private function namespaced():void {
        var z:XML = <top xmlns="urn:d"><b>k</b><c>m</c></top>;
        var mixed:XML = <m><b>plain</b></m>;
        default xml namespace = new Namespace("urn:d");
        trace("default namespace b " + z.b.length() + " " + z.b + ", descendants " + z..b.length() + ", filter " +
              z.*.(localName() == "c").length() + ", plain child " + mixed.b.length() + ", first text " +
              z.b[0].text());
    }
}
}
