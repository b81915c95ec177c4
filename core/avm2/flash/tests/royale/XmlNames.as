package {
import flash.display.Sprite;
// How a name finds nodes by their namespaces, as feed readers write their
// queries: a name written as a QName (`ns::x`, `private::x`) takes its one
// URI alone; any other name (a set of open namespaces, a string, a QName
// object) reaches its namespaces' nodes and those of no namespace; a
// default xml namespace takes an element name there only and adds itself
// to an attribute name's.
public class XmlNames extends Sprite {
    private namespace atom = "http://www.w3.org/2005/Atom";
    private namespace other = "other";
    private var feed:XML = <feed xmlns:a="http://www.w3.org/2005/Atom" xmlns:o="other">
        <a:link rel="self"/><a:link rel="alternate"/><o:link rel="o"/><link rel="plain"/>
    </feed>;

    public function XmlNames() {
        trace("open " + plain().length() + " atom " + withAtom().length() + " both " + withBoth().length());
        var a:Namespace = new Namespace("http://www.w3.org/2005/Atom");
        trace("qualified " + feed.a::link.length() + " public " + feed.public::link.length() + " any " +
              feed.*::link.length() + " private " + feed.private::link.length() + " protected " +
              feed.protected::link.length());
        trace("child qname " + feed.child(new QName(a, "link")).length() + " string " + feed.child("link").length() +
              " descendants " + feed.descendants(new QName("other", "link")).length());
        var x:XML = <top xmlns="urn:t" xmlns:o="urn:o"><e at="none" o:at="o"/><o:e at="none2" o:at="o2"/></top>;
        default xml namespace = "urn:o";
        trace("default " + x.e.length() + " " + x.e.@at.length() + " " + x.e.@at.toXMLString().replace("\n", ","));
        default xml namespace = "";
    }

    private function plain():XMLList { return feed.link; }
    private function withAtom():XMLList {
        use namespace atom;
        return feed.link;
    }
    private function withBoth():XMLList {
        use namespace atom;
        use namespace other;
        return feed.link;
    }
}
}
