// flash.display.Bitmap made by script and drawn: a red BitmapData shown at
// (10, 10), a blue one at (50, 10) given through the setter, and the values
// read back: the BitmapData object, smoothing, pixel snapping, the setter
// with null, and the refused pixel snapping names.
import flash.display.Bitmap;
import flash.display.BitmapData;
import flash.display.PixelSnapping;

class BitmapShows {
    static function out(s:String) flash.Lib.trace(s);

    static function refused(f:Void->Void):String {
        try {
            f();
            return "accepted";
        } catch (e:flash.errors.ArgumentError) {
            return "ArgumentError " + e.errorID + " " + e.message;
        }
    }

    static function main() {
        var stage = flash.Lib.current.stage;
        var red = new BitmapData(20, 20, false, 0xFF0000);
        var b = new Bitmap(red, PixelSnapping.ALWAYS, true);
        b.x = 10;
        b.y = 10;
        flash.Lib.current.addChild(b);
        out("shown " + (b.bitmapData == red) + " " + b.pixelSnapping + " " + b.smoothing + " " + b.width + "x" + b.height);

        var plain = new Bitmap();
        out("plain " + plain.bitmapData + " " + plain.pixelSnapping + " " + plain.smoothing + " " + plain.width);
        plain.bitmapData = red;
        plain.bitmapData = null;
        out("set null " + plain.bitmapData + " " + plain.width + "x" + plain.height);

        var blue = new BitmapData(30, 10, false, 0x0000FF);
        var second = new Bitmap();
        second.bitmapData = blue;
        second.x = 50;
        second.y = 10;
        second.smoothing = true;
        second.pixelSnapping = PixelSnapping.NEVER;
        flash.Lib.current.addChild(second);
        out("setter " + (second.bitmapData == blue) + " " + second.pixelSnapping + " " + second.smoothing + " "
            + second.width + "x" + second.height);

        out("bad setter " + refused(function() second.pixelSnapping = cast "Auto") + " kept " + second.pixelSnapping);
        out("bad constructor " + refused(function() new Bitmap(red, cast "Never")));
        out("null constructor " + refused(function() new Bitmap(red, null)));
        // One BitmapData shown twice; drawing on it changes both.
        var shared = new Bitmap(blue);
        out("shared " + (shared.bitmapData == second.bitmapData));
        blue.setPixel(0, 0, 0x00FF00);
        out("pixel " + StringTools.hex(shared.bitmapData.getPixel(0, 0), 6));
    }
}
