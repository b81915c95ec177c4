// Subclasses overriding library members with their public types, and typed
// reads of fixed members: each override loads (no #1053) and each value
// arrives in its declared type.
import flash.display.BitmapData;
import flash.display.InteractiveObject;
import flash.display.Sprite;
import flash.events.MouseEvent;
import flash.filters.BitmapFilter;
import flash.filters.BlurFilter;
import flash.filters.ShaderFilter;
import flash.geom.Point;
import flash.geom.Rectangle;
import flash.geom.Vector3D;
import flash.media.Sound;

class FixedSound extends Sound {
    override function get_length():Float return 1234.5;
    override function get_bytesTotal():Int return 77;
    override function get_bytesLoaded():UInt return 66;
}

class AimedEvent extends MouseEvent {
    public var aim:InteractiveObject;
    override function get_relatedObject():InteractiveObject return aim;
}

class CountingBitmap extends BitmapData {
    public var applied:Int = 0;
    override function applyFilter(src:BitmapData, rect:Rectangle, at:Point, filter:BitmapFilter):Void {
        applied++;
        super.applyFilter(src, rect, at, filter);
    }
}

class PublicTypes {
    static function out(s:String) flash.Lib.trace(s);

    static function main() {
        var s:Sound = new FixedSound();
        var len:Float = s.length;
        var plain = new Sound();
        out("sound " + len + " " + s.bytesTotal + " " + s.bytesLoaded + " plain " + plain.length + " " +
            plain.bytesTotal);

        var target = new Sprite();
        var e = new MouseEvent("click", true, false, 1, 2, target);
        var related:InteractiveObject = e.relatedObject;
        out("related " + (related == target) + " " + e.localX + " " + e.clone().type);
        var aimed = new AimedEvent("over");
        aimed.aim = target;
        var base:MouseEvent = aimed;
        out("aimed " + (base.relatedObject == target));

        var bd = new CountingBitmap(4, 4, false, 0xFF0000);
        bd.applyFilter(bd, bd.rect, new Point(0, 0), new BlurFilter(2, 2, 1));
        out("applied " + bd.applied + " " + StringTools.hex(bd.getPixel(1, 1), 6));
        var sf = new ShaderFilter(null);
        out("shader " + sf.shader);

        var a = new Vector3D(1, 2, 3);
        var b = new Vector3D(4, 5, 6);
        var c = a.crossProduct(b);
        var n:Float = b.clone().normalize();
        out("vector " + a.dotProduct(b) + " " + c.x + " " + c.y + " " + c.z + " " + a.lengthSquared + " " +
            Math.round(n * 1000) + " " + Vector3D.distance(a, b) * Vector3D.distance(a, b) + " " +
            a.add(b).equals(new Vector3D(5, 7, 9)));
    }
}
