package {
import flash.display.Sprite;
import flash.utils.describeType;

// Test runners choose how to run a class by its own tags ([RunWith], [Suite]),
// read through describeType: on an instance they stand at the top, on a class
// in its <factory/>; a class without tags has none and its methods keep theirs.
public class ClassTags extends Sprite {
    public function ClassTags() {
        const x:XML = describeType(new TaggedSuite());
        trace("instance " + names(x.metadata) + " runner " + x.metadata.(@name == "RunWith").arg.@value);
        const c:XML = describeType(TaggedSuite);
        trace("class top " + c.metadata.length() + " factory " + names(c.factory.metadata));
        trace("plain " + describeType(new PlainCase()).metadata.length() + " method " +
              names(describeType(new PlainCase()).method.(@name == "check").metadata));
        trace("nested " + names(describeType(new Inner()).metadata));
    }

    private static function names(list:XMLList):String {
        const out:Array = [];
        for each (var m:XML in list) out.push(String(m.@name));
        return out.join(",") || "-";
    }
}
}

[Suite]
[RunWith("org.example.SuiteRunner")]
class TaggedSuite {
    public var first:PlainCase;
}

class PlainCase {
    [Test]
    public function check():void {}
}

[Inspectable(category="x")]
class Inner {}
