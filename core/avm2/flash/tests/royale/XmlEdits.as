package {
import flash.display.Sprite;
// E4X edits as feed and document builders make them: a string appended after
// an element child becomes an element of that child's name, `*::*` takes
// elements and not text, XML values read again through their tree are the
// same value (for === and for searches), and an appended attribute list makes a child of its name.
// Listeners hear an appended text set on its new node, then that node added.
public class XmlEdits extends Sprite {
    private var heard:Array = [];
    private var told:XML = <told/>;

    private function listen(current:Object, command:String, target:Object, value:Object, detail:Object):void {
        heard.push(command + " current=" + (current === told) + " target=" + XML(target).nodeKind() + " same=" +
                   (target === current) + " value=" + (value is XML ? "xml " + XML(value).nodeKind() : value) +
                   " detail=" + detail);
    }

    public function XmlEdits() {
        XML.prettyPrinting = false;
        var r:XML = <root><test><something/></test></root>;
        r.appendChild("t");
        var empty:XML = <root/>;
        empty.appendChild("t");
        var mixed:XML = <root/>;
        mixed.appendChild("a");
        mixed.appendChild(<e/>);
        mixed.appendChild("b");
        trace("append " + r.toXMLString() + " | " + empty.toXMLString() + " | " + mixed.toXMLString());
        var x:XML = <root xmlns:foo="foo"> one <a/> two<b/><foo:b/></root>;
        trace("names qualified " + x.*::*.length() + " all " + x.*.length() + " children " + x.children().length());
        var source:XML = <source att="v"><dog/><cat/></source>;
        var dog:XML = source.children()[0];
        var att:XML = source.@att[0];
        trace("same " + (dog.parent() === source) + " " + (att.parent() === source) + " " +
              (source.dog[0] === source.children()[0]) + " other " + (source.dog[0] === source.cat[0]) + " " +
              (dog === <dog/>));
        // Searches compare as === does: a node read again is found.
        var kids:Array = [source.cat[0], dog];
        var typed:Vector.<XML> = new <XML>[dog, source.cat[0]];
        trace("search " + kids.indexOf(source.dog[0]) + " " + kids.lastIndexOf(source.children()[1]) + " " +
              typed.indexOf(source.children()[0]) + " " + typed.lastIndexOf(source.cat[0]) + " copy " +
              kids.indexOf(dog.copy()) + " " + typed.indexOf(<dog/>));
        var dest:XML = <dest><hen/></dest>;
        dest.appendChild(source.@att);
        dest.appendChild(att);
        trace("attributes " + dest.toXMLString());
        told.setNotification(listen);
        told.appendChild("test");
        told.appendChild(att);
        told.appendChild(<e/>);
        trace("heard " + heard.join(" | "));
    }
}
}
