package {
import flash.display.Sprite;
import flash.net.registerClassAlias;
import flash.net.getClassByAlias;
import flash.utils.ByteArray;
import flash.utils.describeType;
import flash.utils.getQualifiedClassName;

// describeType names a Vector class as its instances are named, and carries
// the alias registerClassAlias gave (serialisers read it back from there);
// an alias registered for another class leaves the first.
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
        registerClassAlias("app.Point", MovedPoint);
        const bytes:ByteArray = new ByteArray();
        bytes.writeObject(new AliasedPoint());
        bytes.position = 0;
        trace("moved " + XMLList(describeType(AliasedPoint).@alias).length() + " " + describeType(MovedPoint).@alias +
              " " + (getClassByAlias("app.Point") == MovedPoint) + " read " + getQualifiedClassName(bytes.readObject()));
    }
}
}

class AliasedPoint {
    public var x:int;
}

class MovedPoint {
    public var x:int;
}
