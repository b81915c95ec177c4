package {
import flash.display.Sprite;
import flash.net.registerClassAlias;
import flash.utils.describeType;

// describeType names a Vector class as its instances are named, and carries
// the alias registerClassAlias gave (serialisers read it back from there).
public class DescribeNames extends Sprite {
    public function DescribeNames() {
        trace("vector class " + describeType(Vector.<uint>).@name + " instance " +
              describeType(new Vector.<uint>()).@name + " of objects " + describeType(Vector.<Sprite>).@name);
        registerClassAlias("app.Point", AliasedPoint);
        registerClassAlias("myStringAlias", String);
        const c:XML = describeType(AliasedPoint);
        trace("alias instance " + describeType(new AliasedPoint()).@alias + " class " + c.@alias + " factory " +
              XMLList(c.factory.@alias).length() + " String " + describeType("s").@alias);
        trace("no alias " + XMLList(describeType(new Sprite()).@alias).length());
        // An alias registered again for another class is no longer the first's.
        registerClassAlias("app.Point", MovedPoint);
        trace("moved " + XMLList(describeType(AliasedPoint).@alias).length() + " " + describeType(MovedPoint).@alias);
    }
}
}

class AliasedPoint {
    public var x:int;
}

class MovedPoint {
    public var y:int;
}
