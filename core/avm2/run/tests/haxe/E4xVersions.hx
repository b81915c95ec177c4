// What a value becomes when it is inserted as a child, by the movie's SWF
// version: before 10 a string is read as XML text; from 21 on a node that
// has a parent leaves it first.
import flash.xml.XML;

class E4xVersions {
    static function main() {
        XML.prettyPrinting = false;
        var a = new XML("<a><k/></a>");
        a.appendChild("<b/>");
        Out.line(a.toXMLString());
        var r = new XML("<r><i/></r>");
        r.replace("i", "<j/>");
        Out.line(r.toXMLString());
        var from = new XML("<from><m/></from>");
        var to = new XML("<to/>");
        to.insertChildAfter(null, from.children()[0]);
        Out.line(from.toXMLString() + " " + to.toXMLString());
    }
}
