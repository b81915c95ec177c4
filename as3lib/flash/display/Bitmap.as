package flash.display {
public class Bitmap extends DisplayObject {
    public function Bitmap(bitmapData:BitmapData = null, pixelSnapping:String = "auto", smoothing:Boolean = false) {
        this.bitmapData = bitmapData;
    }
    public native function get bitmapData():BitmapData;
    public native function set bitmapData(v:BitmapData):void;
    public native function get smoothing():Boolean;
    public native function set smoothing(v:Boolean):void;
}
}
