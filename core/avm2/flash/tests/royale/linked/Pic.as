package linked {
import flash.display.BitmapData;
// Bound to a 3x2 bitmap; the authoring tool's form of the constructor.
public class Pic extends BitmapData {
    public function Pic(width:int = 0, height:int = 0) { super(width, height); }
}
}
