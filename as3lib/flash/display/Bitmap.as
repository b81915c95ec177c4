package flash.display {
public class Bitmap extends DisplayObject {
    // The BitmapData object shown, kept by the natives.
    private var _bitmapData:BitmapData;
    public function Bitmap(bitmapData:BitmapData = null, pixelSnapping:String = "auto", smoothing:Boolean = false) {
        super();
        this.init(bitmapData, pixelSnapping, smoothing);
    }
    private native function init(bitmapData:BitmapData, pixelSnapping:String, smoothing:Boolean):void;
    public native function get bitmapData():BitmapData;
    public native function set bitmapData(v:BitmapData):void;
    public native function get pixelSnapping():String;
    public native function set pixelSnapping(v:String):void;
    public native function get smoothing():Boolean;
    public native function set smoothing(v:Boolean):void;
}
}
